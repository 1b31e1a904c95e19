#pragma once

// Home folders as the game launchers of Linux leave them, each with the game installed in a Wine
// prefix of its own, for the tests that find the game as a player would: the library's search,
// veltrix-cli locate and the window. The launchers' files are written as each launcher writes
// them (Heroic: JSON.stringify with two spaces; Lutris and Bottles: PyYAML's safe_dump, keys in
// order), with the fields real ones carry.

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace launcherhomes {

using namespace Qt::StringLiterals;

inline void write(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    testfiles::writeFile(path, bytes);
}

// The pilot the game's profile holds: a 161-byte profile named `pilot`.
inline QByteArray profileBytes(const QByteArray &pilot)
{
    QByteArray bytes = testfiles::patternBytes(161);
    bytes.replace(4, 19, pilot.leftJustified(19, '\0', true));
    return bytes;
}

inline const QByteArray kRegistryStart =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
    "[Software\\\\Classes\\\\.txt] 1700000000\n#time=1da0c3b1e2f4a10\n@=\"txtfile\"\n\n";

// A prefix with the game: its key in the 32-bit branch, naming C:\Games\Halvorn, drive c:
// linked as Wine links it, and Player_01.sav of `pilot` in the profile folder.
inline void writeGamePrefix(const QString &prefix, const QByteArray &pilot = "Launcher Pilot")
{
    write(prefix + u"/system.reg"_s,
          kRegistryStart +
              "[Software\\\\Wow6432Node\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] "
              "1700000001\n#time=1da0c3b1e2f4a11\n\"Install Path\"=\"C:\\\\Games\\\\Halvorn\"\n");
    write(prefix + u"/user.reg"_s, "WINE REGISTRY Version 2\n");
    write(prefix + u"/drive_c/Games/Halvorn/PlayerProfiles/Player_01.sav"_s, profileBytes(pilot));
    QVERIFY(QDir().mkpath(prefix + u"/dosdevices"_s));
    if (!QFileInfo(prefix + u"/dosdevices/c:"_s).isSymLink())
        QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
}

// A prefix of some other game: a registry without the game's key, and its drive.
inline void writeOtherPrefix(const QString &prefix)
{
    write(prefix + u"/system.reg"_s, kRegistryStart);
    write(prefix + u"/user.reg"_s, "WINE REGISTRY Version 2\n");
    QVERIFY(QDir().mkpath(prefix + u"/drive_c/windows"_s));
}

// Heroic's GamesConfig/<app>.json for a game in `prefix` ("~" as the settings dialog keeps it),
// run by `wineType` ("wine", "proton").
inline QByteArray heroicGameConfig(const QString &app, const QString &prefix,
                                   const QString &wineType)
{
    const QString bin =
        wineType == u"proton"_s
            ? u"/home/player/.steam/steam/steamapps/common/Proton 8.0/proton"_s
            : u"/home/player/.config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine"_s;
    return uR"({
  "%1": {
    "autoInstallDxvk": true,
    "autoInstallVkd3d": true,
    "enableEsync": true,
    "enableFsync": true,
    "enviromentOptions": [],
    "language": "",
    "launcherArgs": "",
    "nvidiaPrime": false,
    "showFps": false,
    "targetExe": "",
    "useGameMode": false,
    "winePrefix": "%2",
    "wineVersion": {
      "bin": "%3",
      "name": "%4",
      "type": "%5"
    },
    "wrapperOptions": []
  },
  "version": "v0",
  "explicit": true
})"_s.arg(app, prefix, bin,
          wineType == u"proton"_s ? u"Proton - Proton 8.0"_s : u"Wine - Wine-GE-Proton8-26"_s,
          wineType)
        .toUtf8();
}

// A Lutris game's games/<slug>-<time>.yml with `prefix` and `exe` as given (empty: left out).
inline QByteArray lutrisGameConfig(const QString &prefix, const QString &exe)
{
    QByteArray out = "game:\n  arch: win64\n";
    if (!exe.isEmpty())
        out += "  exe: " + exe.toUtf8() + "\n";
    if (!prefix.isEmpty())
        out += "  prefix: " + prefix.toUtf8() + "\n";
    out += "system: {}\nwine:\n  version: lutris-GE-Proton8-26-x86_64\n";
    return out;
}

// A bottle's bottle.yml as Bottles writes it (indent 4, the sample's keys), named `name`.
inline QByteArray bottleConfig(const QString &name, const QString &path, bool custom)
{
    return uR"(Arch: win64
Creation_Date: '2024-03-02 18:11:09.512318'
Custom_Path: %3
DLL_Overrides: {}
DXVK: dxvk-2.3
Environment: Gaming
Environment_Variables: {}
External_Programs: {}
Installed_Dependencies:
- allfonts
Name: %1
Parameters:
    dxvk: true
    sync: fsync
    vkd3d: true
Path: %2
Runner: soda-7.0-9
Update_Date: '2024-03-02 18:14:51.019244'
Versioning: false
Windows: win10
)"_s.arg(name, path, custom ? u"true"_s : u"false"_s)
        .toUtf8();
}

// One launcher's way of keeping the game, written into a home folder by `make`, which returns
// the prefix the game is in.
struct Layout
{
    QString name;     // of the test row
    QString launcher; // as the search names it
    std::function<QString(const QString &home, const QString &outside)> make;
};

// Every launcher's, native and as a Flatpak, a Heroic game run with Proton, and a Lutris game
// whose prefix lies outside ~/Games. `outside` is a folder beside the home folder. Each home also
// holds a prefix of another game of the same launcher, searched first.
inline QList<Layout> layouts()
{
    const auto heroic = [](const QString &config, const QString &wineType) {
        return [=](const QString &home, const QString &) {
            const QString games = home + u"/Games/Heroic/Prefixes/"_s;
            writeOtherPrefix(games + u"Anno 1602"_s);
            write(home + u'/' + config + u"/GamesConfig/1207658924.json"_s,
                  heroicGameConfig(u"1207658924"_s, u"~/Games/Heroic/Prefixes/Anno 1602"_s,
                                   u"wine"_s));
            write(
                home + u'/' + config + u"/GamesConfig/1453375253.json"_s,
                heroicGameConfig(u"1453375253"_s, u"~/Games/Heroic/Prefixes/Halvorn"_s, wineType));
            const QString prefix =
                games + (wineType == u"proton"_s ? u"Halvorn/pfx"_s : u"Halvorn"_s);
            writeGamePrefix(prefix);
            return prefix;
        };
    };
    const auto lutris = [](const QString &games) {
        return [=](const QString &home, const QString &outside) {
            writeOtherPrefix(home + u"/Games/anno-1602"_s);
            write(home + u'/' + games + u"/anno-1602-1690000000.yml"_s,
                  lutrisGameConfig(u"~/Games/anno-1602"_s,
                                   u"~/Games/anno-1602/drive_c/Anno/1602.exe"_s));
            const QString prefix = outside + u"/Wine Games/halvorn"_s;
            write(home + u'/' + games + u"/halvorn-1700000000.yml"_s,
                  lutrisGameConfig(prefix, prefix + u"/drive_c/Games/Halvorn/Halvorn.exe"_s));
            writeGamePrefix(prefix);
            return prefix;
        };
    };
    const auto bottles = [](const QString &data) {
        return [=](const QString &home, const QString &) {
            const QString folder = home + u'/' + data + u"/bottles/bottles/"_s;
            writeOtherPrefix(folder + u"Anno"_s);
            write(folder + u"Anno/bottle.yml"_s, bottleConfig(u"Anno"_s, u"Anno"_s, false));
            writeGamePrefix(folder + u"Halvorn"_s);
            write(folder + u"Halvorn/bottle.yml"_s,
                  bottleConfig(u"Halvorn"_s, u"Halvorn"_s, false));
            return folder + u"Halvorn"_s;
        };
    };
    return {
        {u"Heroic"_s, u"Heroic"_s, heroic(u".config/heroic"_s, u"wine"_s)},
        {u"Heroic, the game run with Proton"_s, u"Heroic"_s,
         heroic(u".config/heroic"_s, u"proton"_s)},
        {u"Heroic (Flatpak)"_s, u"Heroic (Flatpak)"_s,
         heroic(u".var/app/com.heroicgameslauncher.hgl/config/heroic"_s, u"wine"_s)},
        {u"Lutris, the prefix outside ~/Games"_s, u"Lutris"_s, lutris(u".config/lutris/games"_s)},
        {u"Lutris in ~/.local/share"_s, u"Lutris"_s, lutris(u".local/share/lutris/games"_s)},
        {u"Lutris (Flatpak)"_s, u"Lutris (Flatpak)"_s,
         lutris(u".var/app/net.lutris.Lutris/config/lutris/games"_s)},
        {u"Lutris (Flatpak), its data folder"_s, u"Lutris (Flatpak)"_s,
         lutris(u".var/app/net.lutris.Lutris/data/lutris/games"_s)},
        {u"Bottles"_s, u"Bottles"_s, bottles(u".local/share"_s)},
        {u"Bottles (Flatpak)"_s, u"Bottles (Flatpak)"_s,
         bottles(u".var/app/com.usebottles.bottles/data"_s)},
        {u"Bottles, a bottle on a path of its own"_s, u"Bottles"_s,
         [](const QString &home, const QString &outside) {
             writeOtherPrefix(home + u"/.local/share/bottles/bottles/Anno"_s);
             const QString prefix = outside + u"/Bottles/Halvorn"_s;
             writeGamePrefix(prefix);
             write(prefix + u"/bottle.yml"_s, bottleConfig(u"Halvorn"_s, prefix, true));
             write(home + u"/.local/share/bottles/bottles/Halvorn/placeholder.yml"_s,
                   "Path: " + prefix.toUtf8() + "\n");
             return prefix;
         }},
        {u"PlayOnLinux"_s, u"PlayOnLinux"_s,
         [](const QString &home, const QString &) {
             writeOtherPrefix(home + u"/.PlayOnLinux/wineprefix/Anno"_s);
             writeGamePrefix(home + u"/.PlayOnLinux/wineprefix/Halvorn"_s);
             write(home + u"/.PlayOnLinux/wineprefix/Halvorn/playonlinux.cfg"_s,
                   "ARCH=amd64\nVERSION=8.0\n");
             return home + u"/.PlayOnLinux/wineprefix/Halvorn"_s;
         }},
        {u"CrossOver"_s, u"CrossOver"_s,
         [](const QString &home, const QString &) {
             writeOtherPrefix(home + u"/.cxoffice/Anno"_s);
             write(home + u"/.cxoffice/Anno/cxbottle.conf"_s,
                   "[Bottle]\n\"Template\" = \"win10_64\"\n");
             writeGamePrefix(home + u"/.cxoffice/Halvorn"_s);
             write(home + u"/.cxoffice/Halvorn/cxbottle.conf"_s,
                   "[Bottle]\n\"Template\" = \"win10_64\"\n");
             return home + u"/.cxoffice/Halvorn"_s;
         }},
    };
}

// A test's rows, one a layout of layouts() (its index in the column "layout"), and -1: a home
// where every launcher's file is of no use and the game is in Steam.
inline void addLayoutRows()
{
    QTest::addColumn<int>("layout");
    const QList<Layout> all = layouts();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].name)) << i;
    QTest::newRow("every launcher's file of no use, the game in Steam") << -1;
}

// A home with a prefix of another game in each place of every launcher, native and Flatpak, and
// one of Steam: returns them in the order of the search, ~/.wine (not there) left out. Those of
// the Flatpak Lutris and PlayOnLinux are the 8th and the 11th.
inline QStringList writeEveryLauncher(const QString &home, const QString &outside)
{
    write(home + u"/.config/heroic/GamesConfig/1.json"_s,
          heroicGameConfig(u"1"_s, u"~/Games/Heroic/Prefixes/A"_s, u"wine"_s));
    write(home + u"/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/2.json"_s,
          heroicGameConfig(u"2"_s, u"~/Games/Heroic/Prefixes/B"_s, u"wine"_s));
    const QStringList lutris = {
        u"/.config/lutris/games/c.yml|"_s + outside + u"/c"_s,
        u"/.local/share/lutris/games/d.yml|~/Games/d"_s,
        u"/.var/app/net.lutris.Lutris/config/lutris/games/e.yml|~/Games/e"_s,
        u"/.var/app/net.lutris.Lutris/data/lutris/games/f.yml|"_s + outside + u"/f"_s};
    for (const QString &game : lutris)
        write(home + game.section(u'|', 0, 0), lutrisGameConfig(game.section(u'|', 1), {}));
    const QStringList prefixes = {home + u"/.local/share/Steam/steamapps/compatdata/10/pfx"_s,
                                  home + u"/Games/Heroic/Prefixes/A"_s,
                                  home + u"/Games/Heroic/Prefixes/B"_s,
                                  home + u"/Games/Heroic/Prefixes/C"_s,
                                  outside + u"/c"_s,
                                  home + u"/Games/d"_s,
                                  home + u"/Games/e"_s,
                                  outside + u"/f"_s,
                                  home + u"/.local/share/bottles/bottles/G"_s,
                                  home +
                                      u"/.var/app/com.usebottles.bottles/data/bottles/bottles/H"_s,
                                  home + u"/.PlayOnLinux/wineprefix/I"_s,
                                  home + u"/.cxoffice/J"_s};
    for (const QString &prefix : prefixes)
        writeOtherPrefix(prefix);
    write(home + u"/.cxoffice/J/cxbottle.conf"_s, "[Bottle]\n");
    return prefixes;
}

// The Proton prefix of Steam that holds the game in writeBrokenLaunchers()' home.
inline QString brokenLaunchersGame(const QString &home)
{
    return home + u"/.local/share/Steam/steamapps/compatdata/2400000000/pfx"_s;
}

// A home where every launcher's file is of no use (not JSON, not YAML, an array for an object,
// a pipe, a file of 100 MB, a prefix that is not there) and the game is a Proton one of Steam.
inline void writeBrokenLaunchers(const QString &home)
{
    write(home + u"/.config/heroic/config.json"_s, "[\"defaultSettings\"]\n");
    write(home + u"/.config/heroic/GamesConfig/1453375253.json"_s, "{\n  \"1453375253\": {\n");
    write(home + u"/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/a.json"_s,
          "[{\"winePrefix\": \"/nowhere\"}]");
    write(home + u"/.config/lutris/games/halvorn-1.yml"_s, "game:\n  prefix: [unclosed\n");
    write(home + u"/.config/lutris/games/halvorn-2.yml"_s, "game:\n  prefix: /no/such/prefix\n");
    QVERIFY(QDir().mkpath(home + u"/.local/share/lutris/games"_s));
    const QString pipe = home + u"/.local/share/lutris/games/pipe.yml"_s;
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile huge(home + u"/.var/app/net.lutris.Lutris/config/lutris/games/huge.yml"_s);
    QVERIFY(QDir().mkpath(QFileInfo(huge).absolutePath()));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(100 << 20)); // sparse: no disk taken
    huge.close();
    write(home + u"/.local/share/bottles/data.yml"_s, "custom_bottles_path: \"unclosed\n");
    write(home + u"/.local/share/bottles/bottles/Halvorn/placeholder.yml"_s, "- Path\n");
    writeGamePrefix(brokenLaunchersGame(home), "Proton Pilot");
}

} // namespace launcherhomes
