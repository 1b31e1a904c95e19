// veltrix-cli locate: the profile folder the editor would use at start-up, and why.

#include "cli/Commands.h"
#include "cli/LocalText.h"
#include "cli/TerminalText.h"
#include "library/ProfileFolder.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// Where locate looks, for its help, and what to do when it finds no profile.
#ifdef _WIN32
const QString kWhereTheKeyIsLooked =
    u"The game's registry entry is read from the Windows registry, where its installer "
    u"wrote it. When the game lies in Program Files or Windows, the player's VirtualStore copy "
    u"of its profile folder (in LOCALAPPDATA) is used where it holds profiles: Windows "
    u"redirects the game's writes there."_s;
const QString kNextStep = u"Is the game installed? Its installer writes the registry entry.\n"
                          u"Or name the profiles themselves:\n"
                          u"  veltrix-cli show C:\\path\\to\\Player_01.sav\n"
                          u"  veltrix C:\\path\\to\\Player_01.sav C:\\path\\to\\Player_02.sav\n"_s;
#else
const QString kWhereTheKeyIsLooked =
    u"The game's registry entry is looked up in the Wine prefix that WINEPREFIX names (else "
    u"~/.wine), then in Steam's Proton prefixes (steamapps/compatdata/<appid>/pfx of each "
    u"Steam library), then in the prefixes of Heroic, Lutris, Bottles, PlayOnLinux and "
    u"CrossOver, each native and then as a Flatpak: the first prefix with the entry wins. Each "
    u"place looked at is named with the launcher that keeps it."_s;
const QString kNextStep =
    u"To look in the game's own Wine prefix, name it:\n"
    u"  WINEPREFIX=/path/to/prefix veltrix-cli locate\n"
    u"Proton keeps a game's prefix in steamapps/compatdata/<appid>/pfx of the Steam library "
    u"the game is installed in; Heroic, Lutris, Bottles, PlayOnLinux and CrossOver keep one "
    u"per game, and the lines above name those looked in.\n"
    u"Or name the profiles themselves:\n"
    u"  veltrix-cli show /path/to/Player_01.sav\n"
    u"  veltrix /path/to/Player_01.sav /path/to/Player_02.sav\n"_s;
#endif

// What the command's help says above its options.
const QString kDescription =
    u"Shows the profile folder the editor uses at start-up, how it was found, and the "
    u"profiles in it. "_s +
    kWhereTheKeyIsLooked + u"\n\nExit status: 0 profiles found, 1 none found."_s;

// What the look-up found that others wrote: the registry's value and the paths made of it,
// the prefixes' and the profiles' names (a prefix's name comes from Steam's folders or a
// launcher's settings), and each place looked at.
void noteFound(const veltrix::FoundProfileFolder &found)
{
    const veltrix::RegistryLookup &registry = found.registry;
    for (const std::string *text :
         {&found.folder, &found.installPath, &found.virtualStoreFolder, &found.originalFolder,
          &registry.source, &registry.prefix, &registry.keyPath}) {
        noteOutside(fromLocal(*text));
    }
    if (registry.value)
        noteOutside(fromLocal(*registry.value));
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
        noteOutside(fromLocal(place.substr(0, cut)));
    }
}

int locate(const QCommandLineParser &)
{
    // The search goes on past a prefix that is not there, as the editor's does; a prefix named
    // on purpose that is not there is most likely a typing error, worth saying first.
    const auto environment = veltrix::RegistryEnvironment::fromProcess();
    std::error_code ec;
    if (environment.winePrefix)
        noteOutside(fromLocal(*environment.winePrefix));
    if (environment.winePrefix &&
        !std::filesystem::is_directory(veltrix::pathFromUtf8(*environment.winePrefix), ec))
        warn(u"WINEPREFIX is %1, which does not exist; looking in the prefixes of Steam and "
             u"the launchers instead"_s.arg(fromLocal(*environment.winePrefix)));

    const veltrix::FoundProfileFolder found =
        veltrix::findProfileFolder(veltrix::machineRegistry());
    noteFound(found);
    const QString explanation = fromLocal(found.explanation);
    if (found.installPath.empty()) {
        // Without an install path the folder would be "PlayerProfiles" below the root, which is
        // no folder of the game's: the explanation stops before it.
        const qsizetype folderLine = explanation.lastIndexOf(u"\nProfile folder: "_s);
        say(explanation.left(folderLine) + u'\n');
        QString why = explanation.section(u'\n', 0, 0);
        why.remove(u" Looked in:"_s);
        if (why.endsWith(u'.'))
            why.chop(1);
        if (!why.isEmpty())
            why[0] = why[0].toLower();
        warn(u"no install path found: %1"_s.arg(why));
        print(stderr, kNextStep);
        return kFailed;
    }
    say(explanation + u'\n');
    const auto profiles = veltrix::listProfiles(found);
    if (profiles.empty()) {
        warn(u"no profile (Player_??.sav) in %1"_s.arg(fromLocal(found.folder)));
        print(stderr, kNextStep);
        return kFailed;
    }
    say(u"profiles: %1\n"_s.arg(profiles.size()));
    // A profile the VirtualStore copy does not have is the original's: said where it lies.
    for (const veltrix::ListedProfile &profile : profiles) {
        noteOutside(fromLocal(profile.name));
        noteOutside(fromLocal(profile.folder));
    }
    for (const veltrix::ListedProfile &profile : profiles)
        say(u"  "_s + fromLocal(profile.name) +
            (profile.folder == found.folder ? QString()
                                            : u" (in %1)"_s.arg(fromLocal(profile.folder))) +
            u'\n');
    return 0;
}

} // namespace

Command locateCommand()
{
    return Command(u"locate"_s, u"locate"_s,
                   u"where the editor finds the game's profiles, and how"_s, kDescription, locate);
}

} // namespace cli
