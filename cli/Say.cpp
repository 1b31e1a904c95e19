// Printing for the commands without Qt: standard output, messages on standard error, and what
// went wrong writing them.

#include "cli/Say.h"

#include "cli/TerminalText.h"

#include "platform/ConsoleOut.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace cli {

void sayText(std::string_view text)
{
    if (toTerminal(stdout))
        veltrix::writeText(stdout, forTerminal(text));
    else
        veltrix::writeText(stdout, text);
}

void CommandVoice::warn(std::string_view message) const
{
    std::fflush(stdout);
    std::string line = "veltrix-cli " + m_command + ": ";
    line += message;
    line += '\n';
    veltrix::writeText(stderr, toTerminal(stderr) ? forTerminal(line) : line);
    std::fflush(stderr); // Windows buffers standard error too where it is no console
}

int CommandVoice::finish(int status, int troubleStatus) const
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    const int error = errno;
    veltrix::writeText(stderr, "veltrix-cli " + m_command + ": cannot write standard output: " +
                                   systemErrorText(error) + "\n");
    return status != 0 ? status : troubleStatus;
}

std::string systemErrorText(int error)
{
    return std::generic_category().message(error);
}

} // namespace cli
