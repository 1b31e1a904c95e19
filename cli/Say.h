#pragma once

// What the commands print, without Qt: the lines on standard output, the messages about the
// running command on standard error, and the check at the end that standard output took it all.
// Text is the bytes to print (UTF-8, and the bytes of file names as they are).

#include <string>
#include <string_view>
#include <utility>

namespace cli {

// Exit status: 0 done; 1 a file could not be read or written, or is not a profile; 2 a wrong
// command line or a value the game does not have; 3 set saved (restore put the backup back)
// without the backup it should have made. diff: 0 the same, 1 different, 2 trouble.
inline constexpr int kFailed = 1;
inline constexpr int kWrongUsage = 2;
inline constexpr int kSavedWithoutBackup = 3;
inline constexpr int kDiffDifferent = 1;
inline constexpr int kDiffTrouble = 2;

// Prints outside text noted as such quoted where standard output is a terminal (TerminalText.h).
void sayText(std::string_view text);

// What a running command says beside its output, under its name ("veltrix-cli show: ..."):
// made by what runs the command and handed to what speaks for it.
class CommandVoice
{
public:
    explicit CommandVoice(std::string command) : m_command(std::move(command)) {}

    [[nodiscard]] const std::string &command() const { return m_command; }

    // "veltrix-cli COMMAND: MESSAGE" on standard error, after what standard output holds so
    // far: a message comes after what was shown before it, also where both streams go to one
    // place. Outside text in it is quoted as sayText() quotes it.
    void warn(std::string_view message) const;

    // The exit status, once the command has printed everything: a standard output that could
    // not be written in full (a full disk, a closed pipe) is said, and is `troubleStatus` where
    // the command itself succeeded.
    [[nodiscard]] int finish(int status, int troubleStatus) const;

private:
    std::string m_command;
};

// The system's words for an errno value.
[[nodiscard]] std::string systemErrorText(int error);

} // namespace cli
