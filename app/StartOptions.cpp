// The window program's options, read before Qt starts: --help and --version in the host's words,
// Qt's own options, and the profile files to open.

#include "app/StartOptions.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kHelp =
    "Usage: veltrix [OPTION]... [FILE]...\n"
    "Edit the pilot profiles of the game Halvorn: rank, highest mission, medals, passcodes,\n"
    "bonus items and insignia. Without FILEs the editor lists the profiles of the game's\n"
    "profile folder, found through the registry of the Wine or Proton prefix (WINEPREFIX,\n"
    "else ~/.wine, then Steam's Proton prefixes); FILEs (Player_01.sav ...) take the place\n"
    "of that folder's list.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n"
    "  --             end of the options: every argument after it is a file\n"
    "\n"
    "Qt's own options (-platform NAME, -display NAME, -style NAME, ...) go to Qt.\n"
    "Save keeps the file as it was in a backup beside it (Player_01.prv); if something goes\n"
    "wrong, a message says so and the file keeps all of its old bytes.\n"
    "veltrix-cli does the same from the command line: veltrix-cli --help.\n";

// The same on Windows, where the game's installer writes the registry entry and Qt has none of
// the options of X11 (-display, -geometry, -visual, ...).
constexpr std::string_view kWindowsHelp =
    "Usage: veltrix [OPTION]... [FILE]...\n"
    "Edit the pilot profiles of the game Halvorn: rank, highest mission, medals, passcodes,\n"
    "bonus items and insignia. Without FILEs the editor lists the profiles of the game's\n"
    "profile folder, found through the game's registry entry, which its installer wrote in\n"
    "the Windows registry; FILEs (Player_01.sav ...) take the place of that folder's list.\n"
    "\n"
    "  /?, -h, --help  show this help and end\n"
    "      --version   show the version and end\n"
    "  --              end of the options: every argument after it is a file\n"
    "\n"
    "Qt's own options (-style NAME, -platform windows:OPTIONS, -reverse, ...) go to Qt.\n"
    "Save keeps the file as it was in a backup beside it (Player_01.prv); if something goes\n"
    "wrong, a message says so and the file keeps all of its old bytes.\n"
    "veltrix-cli does the same from the command line: veltrix-cli --help.\n";

// Qt's options that take a value, and those that do not (QGuiApplication, QApplication).
constexpr std::array kQtWithValue = {
    std::string_view("-platform"),
    std::string_view("-platformpluginpath"),
    std::string_view("-platformtheme"),
    std::string_view("-plugin"),
    std::string_view("-display"),
    std::string_view("-geometry"),
    std::string_view("-qwindowgeometry"),
    std::string_view("-qwindowicon"),
    std::string_view("-qwindowtitle"),
    std::string_view("-style"),
    std::string_view("-stylesheet"),
    std::string_view("-session"),
    std::string_view("-name"),
    std::string_view("-title"),
    std::string_view("-visual"),
    std::string_view("-qmljsdebugger"),
};
constexpr std::array kQtFlags = {
    std::string_view("-reverse"), std::string_view("-sync"),        std::string_view("-nograb"),
    std::string_view("-dograb"),  std::string_view("-widgetcount"),
};

bool among(std::string_view arg, auto &names)
{
    // Qt takes its options with one dash or two.
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    return std::find(names.begin(), names.end(), arg) != names.end();
}

// The answer of an option that ends the program.
StartOptions ending(int code, std::string out, std::string err)
{
    StartOptions options;
    options.exitCode = code;
    options.out = std::move(out);
    options.err = std::move(err);
    return options;
}

} // namespace

StartOptions parseStartOptions(const std::vector<std::string> &args, const std::string &version,
                               StartHost host)
{
    const bool windows = host == StartHost::Windows;
    StartOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // "/?" names no file on Windows ("?" cannot be in a name) and is help there.
        const bool windowsHelp = windows && (arg == "/?" || arg == "-?");
        if (optionsEnded || arg.size() < 2 || (arg[0] != '-' && !windowsHelp)) {
            options.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help" || windowsHelp) {
            return ending(0, std::string(windows ? kWindowsHelp : kHelp), {});
        } else if (arg == "--version") {
            return ending(0, "veltrix " + version + "\n", {});
        } else if (among(arg, kQtWithValue)) {
            options.qtOptions.push_back(arg);
            if (++i < args.size()) // its value is Qt's too, whatever it looks like
                options.qtOptions.push_back(args[i]);
        } else if (among(arg, kQtFlags)) {
            options.qtOptions.push_back(arg);
        } else {
            return ending(2, {},
                          "veltrix: unknown option '" + arg + "' (veltrix --help lists them)\n");
        }
    }
    return options;
}
