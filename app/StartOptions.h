#pragma once

// The window program's command line, read before Qt starts, so that --help and --version work
// without a display: options like any Linux program's, then the profile files to open. Qt is
// handed only its own options; it would take them even after "--", and decode file names.

#include <optional>
#include <string>
#include <vector>

struct StartOptions
{
    std::vector<std::string> files;     // as given, in order
    std::vector<std::string> qtOptions; // Qt's own before "--", each with its value, in order
    std::optional<int> exitCode;        // set: print `out` and `err`, then end with this code
    std::string out;
    std::string err;
};

// Whose words the help speaks: where the game keeps its registry entry, which of Qt's options
// there are. Windows also takes its own way of asking for help, "/?" (and "-?").
enum class StartHost
{
    Posix,
    Windows,
};
#ifdef _WIN32
inline constexpr StartHost kThisStartHost = StartHost::Windows;
#else
inline constexpr StartHost kThisStartHost = StartHost::Posix;
#endif

// `args` without the program's own name. Options: -h/--help, --version; "--" ends the options
// (a file may then start with "-"). Qt's own options (-platform NAME, -display NAME, -style
// NAME, ...) are left to Qt: they go to `qtOptions`, never to `files`. Any other argument that
// starts with "-" is a usage error (exit 2, one line on `err`), never a file name. Arguments are
// bytes, passed on unchanged.
[[nodiscard]] StartOptions parseStartOptions(const std::vector<std::string> &args,
                                             const std::string &version,
                                             StartHost host = kThisStartHost);
