// veltrix-cli where the system is not Windows: the command lines that need no Qt (locate, and
// show --json or --jsonl with file names) are answered here, in a program that does not load it;
// every other one goes to the program with Qt (main.cpp, installed as veltrix-cli-qt), started in
// this one's place with the same arguments. Loading Qt Core and the libraries it brings takes
// longer than locate's own work with one prefix, or than show's with a thousand profiles.
// Both programs print these commands' output through the same code (Locate.h, ShowJson.h).

#include "cli/Locate.h"
#include "cli/Say.h"
#include "cli/ShowJson.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// Runs a command as the program with Qt runs it: what it throws is said, and the end checks
// that standard output took everything.
template<typename Run> int runCommand(const char *name, Run run)
{
    const cli::CommandVoice voice(name);
    int status = 0;
    try {
        status = run(voice);
    } catch (const std::exception &e) {
        voice.warn(e.what());
        status = cli::kFailed;
    }
    return voice.finish(status, cli::kFailed);
}

// show's arguments when they are --json or --jsonl and files, as Qt's parser takes them: an
// option anywhere before "--", everything after it a file. Any other word that starts with "-"
// (--help, a mistake, a file name that wants "--" before it) is left to the parser, and so is
// a command line without files or with both options.
std::optional<cli::JsonLayout> showLayout(int argc, char **argv)
{
    bool json = false, jsonl = false, files = false, optionsEnd = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (optionsEnd || word == "-" || !word.starts_with('-'))
            files = true;
        else if (word == "--")
            optionsEnd = true;
        else if (word == "--json")
            json = true;
        else if (word == "--jsonl")
            jsonl = true;
        else
            return std::nullopt;
    }
    if (!files || json == jsonl)
        return std::nullopt;
    return json ? cli::JsonLayout::Indented : cli::JsonLayout::Compact;
}

// The files of show's arguments, moved to the front of argv[2...]; how many there are.
int takeFiles(int argc, char **argv)
{
    int n = 0;
    bool optionsEnd = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (!optionsEnd && word == "--")
            optionsEnd = true;
        else if (optionsEnd || word == "-" || !word.starts_with('-'))
            argv[2 + n++] = argv[i];
    }
    return n;
}

// This program's folder, from the system's link to it.
std::string programFolder(const char *argv0)
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? std::size_t(n) : 0);
    if (path.empty() && argv0)
        path = argv0;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "locate" && argc == 2)
        return runCommand("locate", [](const cli::CommandVoice &voice) {
            return cli::printProfileFolder(voice);
        });
    if (command == "show") {
        if (const std::optional<cli::JsonLayout> layout = showLayout(argc, argv)) {
            const int files = takeFiles(argc, argv);
            return runCommand("show", [&](const cli::CommandVoice &voice) {
                return cli::showJson(std::span<const char *const>(argv + 2, std::size_t(files)),
                                     *layout, voice);
            });
        }
    }
    const std::string full = programFolder(argv[0]) + "/" VELTRIX_CLI_QT_FROM_PROGRAM;
    ::execv(full.c_str(), argv);
    const std::string message =
        "veltrix-cli: cannot start " + full + ": " + cli::systemErrorText(errno) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(2, message.data(), message.size());
    return cli::kFailed;
}
