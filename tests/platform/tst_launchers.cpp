// The game launchers' prefixes: each launcher's files read as the launcher reads them, the
// registry search finding the game in each launcher's layout, in the documented order, and
// passing over files of no use.

#include "LauncherHomes.h"
#include "WineRegistryText.h"
#include "platform/LauncherConfig.h"
#include "platform/Registry.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view kHome = "/home/player";

// What a reader made of a text: "prefix", "prefix|exe" for Lutris, "" for nothing, or
// "error: <message>".
QString readWith(const QString &reader, const QByteArray &text, const QString &app)
{
    const std::string_view bytes(text.constData(), std::size_t(text.size()));
    const auto shown = [](const std::optional<std::string> &path) {
        return path ? QString::fromStdString(*path) : QString();
    };
    try {
        if (reader == u"heroic"_s) {
            HeroicDefaults defaults;
            defaults.prefix = "/home/player/Games/Heroic/Prefixes/default";
            return shown(heroicGamePrefix(bytes, app.toStdString(), kHome, defaults));
        }
        if (reader == u"heroic defaults"_s) {
            const HeroicDefaults d = heroicDefaults(bytes, kHome);
            return shown(d.prefix) + u'|' + shown(d.prefixFolder) + u'|' +
                   QString::fromStdString(d.wineType);
        }
        if (reader == u"lutris"_s) {
            const LutrisGame game = lutrisGame(bytes, kHome);
            return game.exe ? shown(game.prefix) + u'|' + shown(game.exe) : shown(game.prefix);
        }
        if (reader == u"bottles placeholder"_s)
            return shown(bottlesPlaceholderPath(bytes));
        if (reader == u"bottles data"_s)
            return shown(bottlesCustomFolder(bytes));
    } catch (const LauncherConfigError &e) {
        return u"error: "_s + QString::fromUtf8(e.what());
    }
    return u"no such reader"_s;
}

QByteArray nested(int depth, const QByteArray &open, const QByteArray &close)
{
    return open.repeated(depth) + close.repeated(depth);
}

RegistryLookup search(const QString &home)
{
    return readMachineString(registrytext::kKey, registrytext::kValue,
                             {home.toStdString(), std::nullopt});
}

// The launchers of the places looked at, each once in a row: "Wine, Steam, Heroic, ...".
QStringList launchersOf(const RegistryLookup &found)
{
    QStringList out;
    for (const std::string &line : found.searched) {
        const QString launcher = QString::fromStdString(line).section(u": "_s, 0, 0);
        if (out.isEmpty() || out.back() != launcher)
            out << launcher;
    }
    return out;
}

QString searchedText(const RegistryLookup &found)
{
    QStringList lines;
    for (const std::string &line : found.searched)
        lines << QString::fromStdString(line);
    return lines.join(u'\n');
}

} // namespace

class TestLaunchers : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatEachLauncherWrites_data();
    void readsWhatEachLauncherWrites();
    void findsTheGameOfEveryLauncher_data();
    void findsTheGameOfEveryLauncher();
    void triesTheLaunchersInTheirOrder();
    void searchesAPrefixReachedTwiceOnce();
    void passesOverFilesOfNoUse();
};

void TestLaunchers::readsWhatEachLauncherWrites_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("found");

    const auto heroicGame = [](const QByteArray &settings) {
        return "{\n  \"1453375253\": {\n" + settings +
               "\n  },\n  \"version\": \"v0\",\n"
               "  \"explicit\": true\n}\n";
    };
    const QByteArray wine =
        R"("wineVersion": {"bin": "/usr/bin/wine", "name": "Wine", "type": "wine"})";
    const QString none;

    // Heroic's GamesConfig/<app>.json, the app here 1453375253.
    QTest::newRow("Heroic: \"~\" is the home folder")
        << u"heroic"_s
        << launcherhomes::heroicGameConfig(u"1453375253"_s, u"~/Games/Heroic/Prefixes/Halvorn"_s,
                                           u"wine"_s)
        << u"/home/player/Games/Heroic/Prefixes/Halvorn"_s;
    QTest::newRow("Heroic: Proton keeps the prefix in pfx")
        << u"heroic"_s
        << launcherhomes::heroicGameConfig(u"1453375253"_s, u"/mnt/games/Halvorn"_s, u"proton"_s)
        << u"/mnt/games/Halvorn/pfx"_s;
    QTest::newRow("Heroic: the first \"~\" anywhere, as Heroic replaces it")
        << u"heroic"_s << heroicGame(R"("winePrefix": "/media/~/Halvorn~2", )" + wine)
        << u"/media//home/player/Halvorn~2"_s;
    QTest::newRow("Heroic: no winePrefix, the default prefix")
        << u"heroic"_s << heroicGame(wine) << u"/home/player/Games/Heroic/Prefixes/default"_s;
    QTest::newRow("Heroic: an empty winePrefix, the default prefix")
        << u"heroic"_s << heroicGame(R"("winePrefix": "", )" + wine)
        << u"/home/player/Games/Heroic/Prefixes/default"_s;
    QTest::newRow("Heroic: settings under another game's name, the default prefix")
        << u"heroic"_s << QByteArray(R"({"2000": {"winePrefix": "/x"}, "version": "v0"})")
        << u"/home/player/Games/Heroic/Prefixes/default"_s;
    QTest::newRow("Heroic: a CrossOver bottle, no prefix")
        << u"heroic"_s
        << heroicGame(R"("winePrefix": "/x", "wineCrossoverBottle": "Heroic", )"
                      R"("wineVersion": {"type": "crossover"})")
        << none;
    QTest::newRow("Heroic: what lies deeper than settings go is dropped")
        << u"heroic"_s
        << heroicGame(R"("winePrefix": "/x", "deep": )" + nested(300, "[", "]") + ", " + wine)
        << u"/x"_s;
    QTest::newRow("Heroic: an array where it writes an object")
        << u"heroic"_s << QByteArray(R"([{"1453375253": {"winePrefix": "/x"}}])")
        << u"error: a JSON array where Heroic writes an object"_s;
    QTest::newRow("Heroic: the game's settings no object")
        << u"heroic"_s << QByteArray(R"({"1453375253": "/x"})")
        << u"error: the settings of \"1453375253\" are string, not an object"_s;
    QTest::newRow("Heroic: a winePrefix that is no text")
        << u"heroic"_s << heroicGame(R"("winePrefix": 7)")
        << u"error: \"winePrefix\" is number, not text"_s;
    QTest::newRow("Heroic: a comment, which JSON has not")
        << u"heroic"_s << heroicGame("// mine\n\"winePrefix\": \"/x\"")
        << u"error: parse error at line 3, column 1: syntax error while parsing object key - "
           "invalid literal; expected string literal"_s;
    QTest::newRow("Heroic: cut short")
        << u"heroic"_s << QByteArray("{\n  \"1453375253\": {\n    \"winePrefix\": \"/x")
        << u"error: parse error at line 3, column 22: syntax error while parsing value - "
           "invalid string: missing closing quote"_s;
    QTest::newRow("Heroic config.json: the default prefix and the prefixes' folder")
        << u"heroic defaults"_s
        << QByteArray(R"({"defaultSettings": {"defaultWinePrefixDir": "/mnt/prefixes",
  "winePrefix": "~/Games/Heroic/Prefixes/default", "wineVersion": {"type": "proton"}},
  "version": "v0"})")
        << u"/home/player/Games/Heroic/Prefixes/default|/mnt/prefixes|proton"_s;
    QTest::newRow("Heroic config.json: the folder by its older name")
        << u"heroic defaults"_s
        << QByteArray(R"({"defaultSettings": {"defaultWinePrefix": "/mnt/prefixes"}})")
        << u"|/mnt/prefixes|"_s;

    // Lutris' games/<slug>-<time>.yml.
    QTest::newRow("Lutris: \"~/\" is the home folder")
        << u"lutris"_s
        << launcherhomes::lutrisGameConfig(u"~/Games/halvorn"_s,
                                           u"~/Games/halvorn/drive_c/Halvorn/Halvorn.exe"_s)
        << u"/home/player/Games/halvorn|/home/player/Games/halvorn/drive_c/Halvorn/Halvorn.exe"_s;
    QTest::newRow("Lutris: comments, quotes, a key without its value")
        << u"lutris"_s
        << QByteArray("# set up by hand\ngame:\n  args:\n  prefix: '/mnt/It''s \"Halvorn\"' "
                      "# the disk\n  working_dir: \"/mnt\"\nname: \"Halvorn: Gold\"\n")
        << u"/mnt/It's \"Halvorn\""_s;
    QTest::newRow("Lutris: \"$HOME\" stays, as Lutris leaves it")
        << u"lutris"_s << launcherhomes::lutrisGameConfig(u"$HOME/Games/halvorn"_s, {})
        << u"$HOME/Games/halvorn"_s;
    QTest::newRow("Lutris: \"~user\" is no home folder of ours")
        << u"lutris"_s << launcherhomes::lutrisGameConfig(u"~player/Games/halvorn"_s, {})
        << u"~player/Games/halvorn"_s;
    for (const char *value : {"~", "null", "false", "no", "''"})
        QTest::addRow("Lutris: a prefix of %s is none", value)
            << u"lutris"_s << "game:\n  prefix: " + QByteArray(value) + "\n"
            << none;
    QTest::newRow("Lutris: a quoted \"false\" is text")
        << u"lutris"_s << QByteArray("game:\n  prefix: 'false'\n") << u"false"_s;
    QTest::newRow("Lutris: two documents, which PyYAML refuses")
        << u"lutris"_s << QByteArray("game:\n  prefix: /a\n---\ngame: {}\n")
        << u"error: line 3: a second document, where one is expected"_s;
    QTest::newRow("Lutris: the program only")
        << u"lutris"_s << launcherhomes::lutrisGameConfig({}, u"/opt/halvorn/Halvorn.exe"_s)
        << u"|/opt/halvorn/Halvorn.exe"_s;
    QTest::newRow("Lutris: an alias, the value its anchor names")
        << u"lutris"_s << QByteArray("base: &disk /mnt/games/halvorn\ngame:\n  prefix: *disk\n")
        << u"/mnt/games/halvorn"_s;
    QTest::newRow("Lutris: of two keys the last, as PyYAML keeps it")
        << u"lutris"_s << QByteArray("game:\n  prefix: /old\n  prefix: /new\n") << u"/new"_s;
    QTest::newRow("Lutris: a name beyond ASCII, flow style")
        << u"lutris"_s << QByteArray("{game: {prefix: \"/home/player/Spiele/Halv\\xF6rn\"}}")
        << u"/home/player/Spiele/Halv\u00f6rn"_s;
    QTest::newRow("Lutris: empty, no game") << u"lutris"_s << QByteArray("") << none;
    QTest::newRow("Lutris: not YAML")
        << u"lutris"_s << QByteArray("game:\n  prefix: [unclosed\n")
        << u"error: line 3, column 1: while parsing a flow sequence: did not find expected ',' "
           "or ']'"_s;
    QTest::newRow("Lutris: a list where it writes a mapping")
        << u"lutris"_s << QByteArray("- game\n- prefix\n") << u"error: not a YAML mapping"_s;
    QTest::newRow("Lutris: game no mapping")
        << u"lutris"_s << QByteArray("game: /mnt/halvorn\n") << u"error: \"game\" is no mapping"_s;
    QTest::newRow("Lutris: a prefix that is a list")
        << u"lutris"_s << QByteArray("game:\n  prefix: [/a, /b]\n")
        << u"error: \"prefix\" is no text"_s;
    QTest::newRow("Lutris: nested deeper than any settings")
        << u"lutris"_s << "game: " + nested(65, "[", "]") + "\n"
        << u"error: line 1: nested deeper than 64 levels"_s;

    // Bottles' placeholder.yml and data.yml.
    QTest::newRow("Bottles: the placeholder's path")
        << u"bottles placeholder"_s << QByteArray("Path: /mnt/games/Bottles/Halvorn\n")
        << u"/mnt/games/Bottles/Halvorn"_s;
    QTest::newRow("Bottles: a placeholder without its path")
        << u"bottles placeholder"_s << QByteArray("Name: Halvorn\n") << none;
    QTest::newRow("Bottles: a placeholder that is a list")
        << u"bottles placeholder"_s << QByteArray("- Path\n") << u"error: not a YAML mapping"_s;
    QTest::newRow("Bottles: the bottles folder of data.yml")
        << u"bottles data"_s
        << QByteArray("custom_bottles_path: /mnt/bottles\nfunding_dialog_dismissed_next: true\n")
        << u"/mnt/bottles"_s;
}

void TestLaunchers::readsWhatEachLauncherWrites()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, text);
    QFETCH(QString, found);
    QCOMPARE(readWith(reader, text, u"1453375253"_s), found);
}

void TestLaunchers::findsTheGameOfEveryLauncher_data()
{
    QTest::addColumn<int>("layout");
    const QList<launcherhomes::Layout> layouts = launcherhomes::layouts();
    for (int i = 0; i < layouts.size(); ++i)
        QTest::newRow(qPrintable(layouts[i].name)) << i;
}

// Each launcher's home, with another game's prefix of the same launcher first: the game's
// prefix wins, named by its launcher, and its drive is among the prefixes found.
void TestLaunchers::findsTheGameOfEveryLauncher()
{
    QFETCH(int, layout);
    const launcherhomes::Layout l = launcherhomes::layouts()[layout];
    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home));
    const QString prefix = l.make(home, dir.filePath(u"disk"_s));
    if (QTest::currentTestFailed())
        return;

    const RegistryLookup found = search(home);
    QVERIFY2(found.keyFound, qPrintable(searchedText(found)));
    QCOMPARE(QString::fromStdString(found.prefix), prefix);
    QCOMPARE(QString::fromStdString(found.launcher), l.launcher);
    QCOMPARE(found.value, std::optional<std::string>("C:\\Games\\Halvorn"));
    // The other game's prefix was looked at first, by the same launcher.
    QVERIFY2(searchedText(found).contains(l.launcher + u": "_s), qPrintable(searchedText(found)));
    QVERIFY2(!searchedText(found).contains(u"damaged"_s), qPrintable(searchedText(found)));
}

// A home with a prefix in every launcher's place and the game in none: every place is looked
// at, launcher after launcher in the documented order; with the key in two, the earlier
// launcher's wins.
void TestLaunchers::triesTheLaunchersInTheirOrder()
{
    using namespace launcherhomes;
    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_s);
    const QStringList prefixes = writeEveryLauncher(home, dir.filePath(u"disk"_s));
    const QString lutrisFlatpak = prefixes[7];
    const QString playOnLinux = prefixes[10];

    const RegistryLookup none = search(home);
    QVERIFY(!none.keyFound);
    QCOMPARE(launchersOf(none),
             (QStringList{u"Wine"_s, u"Steam"_s, u"Heroic"_s, u"Heroic (Flatpak)"_s, u"Heroic"_s,
                          u"Lutris"_s, u"Lutris (Flatpak)"_s, u"Bottles"_s, u"Bottles (Flatpak)"_s,
                          u"PlayOnLinux"_s, u"CrossOver"_s}));
    // Every prefix is known, in the search's order, ~/.wine first.
    QStringList known;
    for (const RegistryPrefix &p : none.prefixes)
        known << QString::fromStdString(p.path);
    QCOMPARE(known, QStringList{home + u"/.wine"_s} + prefixes);

    writeGamePrefix(playOnLinux);
    writeGamePrefix(lutrisFlatpak);
    const RegistryLookup found = search(home);
    QCOMPARE(QString::fromStdString(found.prefix), lutrisFlatpak);
    QCOMPARE(QString::fromStdString(found.launcher), u"Lutris (Flatpak)"_s);
}

// One prefix that Heroic names, that a Bottles bottle links to and that Lutris names through a
// link of its own: searched once, as Heroic's, the first.
void TestLaunchers::searchesAPrefixReachedTwiceOnce()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_s);
    const QString prefix = dir.filePath(u"games/halvorn"_s);
    launcherhomes::writeOtherPrefix(prefix);
    launcherhomes::write(home + u"/.config/heroic/GamesConfig/1453375253.json"_s,
                         launcherhomes::heroicGameConfig(u"1453375253"_s, prefix, u"wine"_s));
    QVERIFY(QDir().mkpath(home + u"/.local/share/bottles/bottles"_s));
    QVERIFY(QFile::link(prefix, home + u"/.local/share/bottles/bottles/Halvorn"_s));
    QVERIFY(QFile::link(prefix, dir.filePath(u"games/link"_s)));
    launcherhomes::write(home + u"/.config/lutris/games/halvorn-1.yml"_s,
                         launcherhomes::lutrisGameConfig(dir.filePath(u"games/link"_s), {}));
    // A folder of ~/.cxoffice without cxbottle.conf is no bottle.
    QVERIFY(QDir().mkpath(home + u"/.cxoffice/installers"_s));

    const RegistryLookup found = search(home);
    QCOMPARE(found.searched.size(), std::size_t(2)); // ~/.wine and the prefix
    QCOMPARE(QString::fromStdString(found.searched.back()),
             u"Heroic: "_s + prefix + u"/system.reg: no such key"_s);
    QCOMPARE(found.prefixes.size(), std::size_t(2));
}

// A home whose launchers' files are all of no use: each named with why, in order, with the game
// found where there is one, in Steam's Proton prefix.
void TestLaunchers::passesOverFilesOfNoUse()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_s);
    launcherhomes::writeBrokenLaunchers(home);
    const QString proton = launcherhomes::brokenLaunchersGame(home);
    const RegistryLookup found = search(home);
    QCOMPARE(QString::fromStdString(found.prefix), proton);

    launcherhomes::write(proton + u"/system.reg"_s, launcherhomes::kRegistryStart);
    const RegistryLookup none = search(home);
    QVERIFY(!none.keyFound);
    const QStringList expected = {
        u"Wine: %1/.wine/system.reg: no such file"_s,
        u"Steam: %1/.local/share/Steam/steamapps/compatdata/2400000000/pfx/system.reg: no such key"_s,
        u"Heroic: %1/.config/heroic/config.json: damaged (a JSON array where Heroic writes an "
        "object)"_s,
        u"Heroic: %1/.config/heroic/GamesConfig/1453375253.json: damaged (parse error at line 3, "
        "column 1: syntax error while parsing object key - unexpected end of input; expected "
        "string literal)"_s,
        u"Heroic (Flatpak): %1/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/"
        "a.json: damaged (a JSON array where Heroic writes an object)"_s,
        u"Lutris: %1/.config/lutris/games/halvorn-1.yml: damaged (line 3, column 1: while "
        "parsing a flow sequence: did not find expected ',' or ']')"_s,
        u"Lutris: /no/such/prefix/system.reg: no such file"_s,
        u"Lutris: %1/.local/share/lutris/games/pipe.yml: not a regular file"_s,
        u"Lutris (Flatpak): %1/.var/app/net.lutris.Lutris/config/lutris/games/huge.yml: too "
        "large for a launcher's settings (104857600 bytes)"_s,
        u"Bottles: %1/.local/share/bottles/data.yml: damaged (line 2, column 1: while scanning a "
        "quoted scalar: found unexpected end of stream)"_s,
        u"Bottles: %1/.local/share/bottles/bottles/Halvorn/placeholder.yml: damaged (not a YAML "
        "mapping)"_s,
    };
    QStringList lines = searchedText(none).split(u'\n');
    QCOMPARE(lines, QStringList(expected).replaceInStrings(u"%1"_s, home));
}

QTEST_GUILESS_MAIN(TestLaunchers)
#include "tst_launchers.moc"
