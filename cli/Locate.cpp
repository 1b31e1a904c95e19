// What veltrix-cli locate prints: the folder found, how, and its profiles.

#include "cli/Locate.h"

#include "cli/Say.h"
#include "cli/TerminalText.h"
#include "library/ProfileFolder.h"
#include "platform/ConsoleOut.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace cli {

std::string_view whereTheKeyIsLooked()
{
#ifdef _WIN32
    return "The game's registry entry is read from the Windows registry, where its installer "
           "wrote it. When the game lies in Program Files or Windows, the player's VirtualStore "
           "copy of its profile folder (in LOCALAPPDATA) is used where it holds profiles: "
           "Windows redirects the game's writes there.";
#else
    return "The game's registry entry is looked up in the Wine prefix that WINEPREFIX names "
           "(else ~/.wine), then in Steam's Proton prefixes (steamapps/compatdata/<appid>/pfx of "
           "each Steam library), then in the prefixes of Heroic, Lutris, Bottles, PlayOnLinux and "
           "CrossOver, each native and then as a Flatpak: the first prefix with the entry wins. "
           "Each place looked at is named with the launcher that keeps it.";
#endif
}

std::string_view locateNextStep()
{
#ifdef _WIN32
    return "Is the game installed? Its installer writes the registry entry.\n"
           "Or name the profiles themselves:\n"
           "  veltrix-cli show C:\\path\\to\\Player_01.sav\n"
           "  veltrix C:\\path\\to\\Player_01.sav C:\\path\\to\\Player_02.sav\n";
#else
    return "To look in the game's own Wine prefix, name it:\n"
           "  WINEPREFIX=/path/to/prefix veltrix-cli locate\n"
           "Proton keeps a game's prefix in steamapps/compatdata/<appid>/pfx of the Steam "
           "library the game is installed in; Heroic, Lutris, Bottles, PlayOnLinux and "
           "CrossOver keep one per game, and the lines above name those looked in.\n"
           "Or name the profiles themselves:\n"
           "  veltrix-cli show /path/to/Player_01.sav\n"
           "  veltrix /path/to/Player_01.sav /path/to/Player_02.sav\n";
#endif
}

namespace {

// What the look-up found that others wrote: the registry's value and the paths made of it,
// the prefixes' and the profiles' names (a prefix's name comes from Steam's folders or a
// launcher's settings), and each place looked at.
void noteFound(const veltrix::FoundProfileFolder &found)
{
    const veltrix::RegistryLookup &registry = found.registry;
    for (const std::string *text :
         {&found.folder, &found.installPath, &found.virtualStoreFolder, &found.originalFolder,
          &registry.source, &registry.prefix, &registry.keyPath}) {
        noteOutside(*text);
    }
    if (registry.value)
        noteOutside(*registry.value);
    // "<launcher>: <file>: <why not>"; a file's name may hold anything, the rest is ours.
    static constexpr std::string_view kWhyNot[] = {": no such ",   ": cannot be ",
                                                   ": damaged (",  ": not read: ",
                                                   ": not a ",     ": names the prefix ",
                                                   ": too large "};
    for (const std::string &where : registry.searched) {
        std::string_view place = where;
        if (const std::size_t label = place.find(": "); label != std::string_view::npos)
            place.remove_prefix(label + 2);
        std::size_t cut = std::string_view::npos;
        for (const std::string_view why : kWhyNot)
            cut = std::min(cut, place.find(why));
        if (cut == std::string_view::npos)
            cut = place.find(": "); // the system's own words
        noteOutside(place.substr(0, cut));
    }
}

} // namespace

int printProfileFolder(const CommandVoice &voice)
{
    // The search goes on past a prefix that is not there, as the editor's does; a prefix named
    // on purpose that is not there is most likely a typing error, worth saying first.
    const auto environment = veltrix::RegistryEnvironment::fromProcess();
    std::error_code ec;
    if (environment.winePrefix)
        noteOutside(*environment.winePrefix);
    if (environment.winePrefix &&
        !std::filesystem::is_directory(veltrix::pathFromUtf8(*environment.winePrefix), ec))
        voice.warn("WINEPREFIX is " + *environment.winePrefix +
                   ", which does not exist; looking in the prefixes of Steam and the launchers "
                   "instead");

    const veltrix::FoundProfileFolder found =
        veltrix::findProfileFolder(veltrix::machineRegistry());
    noteFound(found);
    const std::string &explanation = found.explanation;
    if (found.installPath.empty()) {
        // Without an install path the folder would be "PlayerProfiles" below the root, which is
        // no folder of the game's: the explanation stops before it.
        sayText(explanation.substr(0, explanation.rfind("\nProfile folder: ")) + '\n');
        std::string why = explanation.substr(0, explanation.find('\n'));
        for (std::size_t at; (at = why.find(" Looked in:")) != std::string::npos;)
            why.erase(at, std::string_view(" Looked in:").size());
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') // the core's words: ASCII
            why[0] = char(why[0] - 'A' + 'a');
        voice.warn("no install path found: " + why);
        veltrix::writeText(stderr, locateNextStep());
        return kFailed;
    }
    sayText(explanation + '\n');
    const auto profiles = veltrix::listProfiles(found);
    if (profiles.empty()) {
        voice.warn("no profile (Player_??.sav) in " + found.folder);
        veltrix::writeText(stderr, locateNextStep());
        return kFailed;
    }
    sayText("profiles: " + std::to_string(profiles.size()) + '\n');
    for (const veltrix::ListedProfile &profile : profiles) {
        noteOutside(profile.name);
        noteOutside(profile.folder);
    }
    // A profile the VirtualStore copy does not have is the original's: said where it lies.
    for (const veltrix::ListedProfile &profile : profiles)
        sayText("  " + profile.name +
                (profile.folder == found.folder ? std::string() : " (in " + profile.folder + ")") +
                '\n');
    return 0;
}

} // namespace cli
