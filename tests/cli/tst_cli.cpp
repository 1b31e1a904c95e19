// veltrix-cli run as a user runs it: every command, its help, its errors and exit statuses, the
// bytes it leaves in the profiles and their backups, and names in any encoding.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/FileLock.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
#include "LauncherHomes.h"

#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
    QByteArray outBytes;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A path as the program shows it: with the system's own separators.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Profiles that between them hold every kind of field and value the JSON can show: names in
// Windows-1252 beyond ASCII, with control characters, quotes and backslashes, the bytes
// Windows-1252 leaves undefined, a name of 19 characters and an empty one, values past the
// game's tables, and a file that is no profile. The bytes that are not named come from `seed`
// (or are all `fill` for a seed of 0).
struct ShowFixture
{
    const char *file;
    QByteArray name; // from byte 4, at most 19; none leaves the bytes as they are
    int rank;        // byte 49; -1 leaves it
    int mission;     // byte 50; -1 leaves it
    int size;
    unsigned seed;
    char fill;
};

QByteArray fixtureBytes(const ShowFixture &f)
{
    QByteArray bytes(f.size, f.fill);
    for (unsigned x = f.seed; char &b : bytes) {
        x = x * 1103515245u + 12345u;
        if (f.seed)
            b = char(x >> 23);
    }
    if (!f.name.isNull()) {
        bytes.replace(4, f.name.size(), f.name);
        if (f.name.size() < 19)
            bytes[4 + f.name.size()] = '\0';
    }
    if (f.rank >= 0)
        bytes[49] = char(f.rank);
    if (f.mission >= 0)
        bytes[50] = char(f.mission);
    return bytes;
}

const ShowFixture kShowFixtures[] = {
    {"plain.sav", "Nova Calder", 3, 7, 161, 7, 0},
    {"accents \xc3\xa9t\xc3\xa9.sav", "\xc9ric \x80 \x8a\x9f\xff \"q\" \\", 255, 255, 200, 99, 0},
    {"controls.sav", "\x01\x09\x0a\x0d\x1f\x7f\x81\x8d\x8f\x90\x9d\xa0\xad/<>&'~", 9, 19, 161, 1234,
     0},
    {"zeros.sav", "", 0, 0, 161, 0, 0},
    {"every bit.sav", {}, -1, -1, 161, 0, '\xff'},
    {"text.sav", "# Notes\n\nA few words\r\n", -1, -1, 300, 0, 'x'},
};

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void demoAndShow();
    void jsonDescribesEveryField();
    void setKeepsBackupAndChangesOnlyWhatWasAsked();
    void outputLeavesTheSourceUntouched();
    void jsonRoundTripGivesTheSameBytes();
    void badValuesAreRefusedBeforeAnythingIsWritten_data();
    void badValuesAreRefusedBeforeAnythingIsWritten();
    void diffListsTheDifferencesInWords();
    void errorsAreOneLineAndNonZero_data();
    void errorsAreOneLineAndNonZero();
    void locateExplainsWhereTheProfilesAre();
    void locateSaysTheNextStep();
    void locateAsksNoLinkOfEveryPrefix();
    void locateFindsTheGameOfEveryLauncher_data();
    void locateFindsTheGameOfEveryLauncher();
    void helpForEveryCommand_data();
    void helpForEveryCommand();
    void setHelpListsTheGamesNames();
    void setWithNothingToChangeWritesNothing_data();
    void setWithNothingToChangeWritesNothing();
    void setWritesTheValuesAskedFor();
    void fromJsonRefusesWhatItCannotTake_data();
    void fromJsonRefusesWhatItCannotTake();
    void missionsAreCountedTwoWays_data();
    void missionsAreCountedTwoWays();
    void saveWithoutBackup_data();
    void saveWithoutBackup();
    void fileThatIsNoProfile();
    void showGoesOnPastAFailure();
    void jsonLinesAndStandardInput();
    void diffExitsAsDiffDoes_data();
    void diffExitsAsDiffDoes();
    void twoSetsAtOnceBothLand();
    void readOnlyProfileKeepsItsBackup();
    void namesThatAreNotUtf8Survive();
    void namesBeyondAsciiSurvive();
    void unknownNamesGetTheMostSimilar_data();
    void unknownNamesGetTheMostSimilar();
    void helpCommandIsTheCommandsHelp_data();
    void helpCommandIsTheCommandsHelp();
    void nameWithADashIsOneUnknownOption();
    void fromJsonTakesAFile_data();
    void fromJsonTakesAFile();
    void locateWithoutInstallPathSaysSo();
    void showPrintsWhatItAlwaysPrinted_data();
    void showPrintsWhatItAlwaysPrinted();
    void quickCommandsAnswerAsTheProgramWithQt_data();
    void quickCommandsAnswerAsTheProgramWithQt();
    void quickCommandsLoadNoQt_data();
    void quickCommandsLoadNoQt();
    void showReadsEachFileInFourCalls();
    void aMessageComesWhereItsFileIs();
    void windowsCommandLine_data();
    void windowsCommandLine();
    void restorePutsTheBackupBack_data();
    void restorePutsTheBackupBack();
    void restoreCutShortAtAnyStep_data();
    void restoreCutShortAtAnyStep();
    void writesLandOnlyInTheTarget_data();
    void writesLandOnlyInTheTarget();

private:
    Run cli(const QStringList &args, const QProcessEnvironment &env = {});
    Run cli(const QStringList &args, const QByteArray &input);
    Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
            const QByteArray &input);
    QString demo(int n) const { return m_dir.filePath(u"demo/Player_0%1.sav"_s.arg(n)); }
    QString backup(int n) const { return m_dir.filePath(u"demo/Player_0%1.prv"_s.arg(n)); }

    QTemporaryDir m_dir;
};

#ifndef Q_OS_WIN // strace is Linux's
// The environment for a program run under strace: the leak checker of a sanitizer build does
// not run under a tracer.
static QProcessEnvironment underTracer()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    return env;
}
#endif

Run TestCli::cli(const QStringList &args, const QProcessEnvironment &env)
{
    return run(QStringLiteral(VELTRIX_CLI), args, env, {});
}

Run TestCli::cli(const QStringList &args, const QByteArray &input)
{
    return run(QStringLiteral(VELTRIX_CLI), args, {}, input);
}

Run TestCli::run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                 const QByteArray &input)
{
    QProcess p;
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    e.insert(u"HOME"_s, m_dir.filePath(u"home"_s)); // never the real home folder
    e.remove(u"WINEPREFIX"_s);
    if (env.contains(u"WINEPREFIX"_s))
        e.insert(u"WINEPREFIX"_s, env.value(u"WINEPREFIX"_s));
    p.setProcessEnvironment(e);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return {-1, {}, u"did not start: "_s + p.errorString(), {}};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        // Said, so that a run that hangs is told from one that crashes.
        p.kill();
        p.waitForFinished(5000);
        return {-1, QString::fromUtf8(p.readAllStandardOutput()),
                u"did not finish in 30 s; standard error so far: "_s +
                    QString::fromUtf8(p.readAllStandardError()),
                {}};
    }
    const QByteArray out = p.readAllStandardOutput();
    QString outText = QString::fromUtf8(out);
    QString errText = QString::fromUtf8(p.readAllStandardError());
#ifdef Q_OS_WIN
    // A console program's text ends its lines with CR LF on Windows.
    outText.replace(u"\r\n"_s, u"\n"_s);
    errText.replace(u"\r\n"_s, u"\n"_s);
#endif
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, outText, errText, out};
}

void TestCli::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.filePath(u"demo"_s)).removeRecursively();
    const Run r = cli({u"demo"_s, m_dir.filePath(u"demo"_s)});
    QCOMPARE(r.status, 0);
}

void TestCli::demoAndShow()
{
    const Run again = cli({u"demo"_s, m_dir.filePath(u"demo"_s)});
    QVERIFY2(again.status != 0, "demo overwrote its own pilots");

    const Run r = cli({u"show"_s, demo(2)});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(u"name:     Ryn Ostrava"_s), qPrintable(r.out));
    QVERIFY(r.out.contains(u"rank:     Squad Leader (7)"_s));
    QVERIFY(r.out.contains(u"chapter 3, mission 2: Escape from Fest (11)"_s));
    QVERIFY(r.out.contains(u"04 FENDRAPLOW (TIE-Interceptor)"_s));
    QVERIFY(r.err.isEmpty());
}

void TestCli::jsonDescribesEveryField()
{
    const Run r = cli({u"show"_s, u"--json"_s, demo(3)});
    QCOMPARE(r.status, 0);
    const QJsonArray one = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(one.size(), 1); // an array for one file too: a glob's result has one shape
    const QJsonObject o = one.first().toObject();
    QCOMPARE(o.value(u"format"_s).toString(), u"veltrix-profile"_s);
    QCOMPARE(o.value(u"name"_s).toString(), u"Tamsin Vey"_s);
    QCOMPARE(o.value(u"rank"_s).toObject().value(u"name"_s).toString(), u"Fleet Admiral"_s);
    QCOMPARE(o.value(u"highestMission"_s).toObject().value(u"name"_s).toString(),
             u"Battle of Hoth"_s);
    QCOMPARE(o.value(u"medals"_s).toArray().size(), 20);
    QCOMPARE(o.value(u"passcodes"_s).toArray().size(), 35);
    const QJsonArray items = o.value(u"items"_s).toArray();
    QCOMPARE(items.size(), 13);
    for (const QJsonValue &item : items)
        QVERIFY(item.toObject().value(u"owned"_s).toBool()); // the third pilot has everything

    const Run two = cli({u"show"_s, u"--json"_s, demo(1), demo(2)});
    QCOMPARE(QJsonDocument::fromJson(two.out.toUtf8()).array().size(), 2);
}

void TestCli::setKeepsBackupAndChangesOnlyWhatWasAsked()
{
    const QByteArray before = readAll(demo(1));
    const Run r =
        cli({u"set"_s, demo(1), u"--rank"_s, u"gold leader"_s, u"--medal"_s, u"4.5=gold"_s,
             u"--passcode"_s, u"35=on"_s, u"--item"_s, u"Gold Plated Insignia=on"_s});
    QCOMPARE(r.status, 0);
    QCOMPARE(readAll(m_dir.filePath(u"demo/Player_01.prv"_s)), before);
    const QByteArray after = readAll(demo(1));
    QCOMPARE(after.size(), before.size());
    QCOMPARE(int(quint8(after[49])), 8);           // Gold Leader
    QCOMPARE(int(quint8(after[87])) >> 6, 3);      // mission 19: gold
    QCOMPARE(int(quint8(after[160])) & 4, 4);      // passcode 35
    QCOMPARE(int(quint8(after[90])) & 0x80, 0x80); // gold insignia
    for (int i = 0; i < after.size(); ++i) {
        if (i != 49 && i != 87 && i != 90 && i != 160)
            QVERIFY2(after[i] == before[i], qPrintable(u"byte %1"_s.arg(i)));
    }
}

void TestCli::outputLeavesTheSourceUntouched()
{
    const QByteArray before = readAll(demo(2));
    const QString out = m_dir.filePath(u"copy.sav"_s);
    const Run r = cli({u"set"_s, demo(2), u"--all-medals"_s, u"gold"_s, u"--output"_s, out});
    QCOMPARE(r.status, 0);
    QCOMPARE(readAll(demo(2)), before);
    QVERIFY(!QFile::exists(m_dir.filePath(u"demo/Player_02.prv"_s)));
    const QByteArray copy = readAll(out);
    QCOMPARE(copy.size(), before.size());
    for (int b = 83; b <= 87; ++b)
        QCOMPARE(int(quint8(copy[b])), 0xFF);

    // With nothing to change the copy is made all the same: it is what was asked for.
    const QString same = m_dir.filePath(u"same.sav"_s);
    QFile::remove(same);
    QCOMPARE(cli({u"set"_s, demo(2), u"--output"_s, same}).status, 0);
    QCOMPARE(readAll(same), before);
    QCOMPARE(readAll(demo(2)), before);
}

void TestCli::jsonRoundTripGivesTheSameBytes()
{
    const QByteArray original = readAll(demo(2));
    const Run shown = cli({u"show"_s, u"--json"_s, demo(2)});
    const QString json = m_dir.filePath(u"p2.json"_s);
    writeAll(json, shown.out.toUtf8());

    QCOMPARE(cli({u"set"_s, demo(2), u"--all-items"_s, u"off"_s, u"--all-passcodes"_s, u"on"_s,
                  u"--rank"_s, u"0"_s, u"--mission"_s, u"0"_s, u"--all-medals"_s, u"none"_s})
                 .status,
             0);
    QVERIFY(readAll(demo(2)) != original);
    const Run back = cli({u"set"_s, demo(2), u"--from-json"_s, json});
    QCOMPARE(back.status, 0);
    QCOMPARE(readAll(demo(2)), original);
}

void TestCli::badValuesAreRefusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("rank 16") << QStringList{u"--rank"_s, u"16"_s}
                             << u"--rank 16: rank 16 does not exist in the game (0 to 15)"_s;
    QTest::newRow("rank name") << QStringList{u"--rank"_s, u"Admiral"_s} << u"Admiral"_s;
    QTest::newRow("mission 19") << QStringList{u"--mission"_s, u"19"_s}
                                << u"mission 19 does not exist in the game (0 to 18)"_s;
    QTest::newRow("mission 4.5") << QStringList{u"--mission"_s, u"4.5"_s}
                                 << u"--mission 4.5: mission 19 does not exist"_s;
    QTest::newRow("mission 2.6") << QStringList{u"--mission"_s, u"2.6"_s} << u"\"2.6\""_s;
    QTest::newRow("mission 0.1") << QStringList{u"--mission"_s, u"0.1"_s} << u"\"0.1\""_s;
    QTest::newRow("mission -1") << QStringList{u"--mission"_s, u"-1"_s} << u"\"-1\""_s;
    QTest::newRow("chapter 5") << QStringList{u"--medal"_s, u"5.1=gold"_s} << u"5.1"_s;
    QTest::newRow("platinum") << QStringList{u"--medal"_s, u"1.1=platinum"_s} << u"platinum"_s;
    QTest::newRow("passcode 36") << QStringList{u"--passcode"_s, u"36=on"_s}
                                 << u"passcode 36 does not exist in the game (1 to 35)"_s;
    QTest::newRow("passcode maybe") << QStringList{u"--passcode"_s, u"3=maybe"_s} << u"maybe"_s;
    QTest::newRow("unknown item") << QStringList{u"--item"_s, u"hyperdrive=on"_s}
                                  << u"hyperdrive"_s;
    // A valid option before a bad one must not be written either.
    QTest::newRow("good then bad")
        << QStringList{u"--rank"_s, u"3"_s, u"--all-items"_s, u"yes"_s} << u"yes"_s;
}

void TestCli::badValuesAreRefusedBeforeAnythingIsWritten()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QByteArray before = readAll(demo(1));
    const Run r = cli(QStringList{u"set"_s, demo(1)} + options);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
    QCOMPARE(readAll(demo(1)), before);
    QVERIFY(!QFile::exists(m_dir.filePath(u"demo/Player_01.prv"_s)));
}

void TestCli::diffListsTheDifferencesInWords()
{
    const Run same = cli({u"diff"_s, demo(1), demo(1)});
    QCOMPARE(same.status, 0);
    QCOMPARE(same.out, u"no differences\n"_s);

    const Run r = cli({u"diff"_s, demo(1), demo(3)});
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.contains(u"name: \"Nova Calder\" -> \"Tamsin Vey\""_s));
    QVERIFY(r.out.contains(u"rank: Cadet (1) -> Fleet Admiral (14)"_s));
    QVERIFY(r.out.contains(u"Gold Plated Insignia: owned"_s));
    QVERIFY(!r.out.contains(u"Advanced Lasers"_s)); // both have it
}

void TestCli::errorsAreOneLineAndNonZero_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // An absolute path on every system ("/" on Linux, "C:/" on Windows).
    const QString missing = QDir::rootPath() + u"nonexistent/Player_01.sav"_s;
    QTest::newRow("missing file") << QStringList{u"show"_s, missing}
                                  << u"Cannot open file "_s + missing;
    QTest::newRow("short file") << QStringList{u"show"_s, u"SHORT"_s}
                                << u"is not a player profile: it has 10 bytes"_s;
    QTest::newRow("unknown command") << QStringList{u"fly"_s} << u"unknown command"_s;
    QTest::newRow("no arguments") << QStringList{u"diff"_s} << u"wrong number of arguments"_s;
    QTest::newRow("unknown option") << QStringList{u"show"_s, u"--colour"_s, u"x"_s}
                                    << u"unknown option 'colour'; see 'veltrix-cli show --help'"_s;
}

void TestCli::errorsAreOneLineAndNonZero()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString shortFile = m_dir.filePath(u"short.sav"_s);
    writeAll(shortFile, QByteArray(10, 'x'));
    args.replaceInStrings(u"SHORT"_s, shortFile);
    const Run r = cli(args);
    QVERIFY(r.status != 0);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
}

void TestCli::locateExplainsWhereTheProfilesAre()
{
#ifdef Q_OS_WIN
    // Windows has the registry itself, which a test must not change (tools/windows/endtoend.sh
    // writes the key into a throwaway Wine prefix): the search names where it looked.
    const Run found = cli({u"locate"_s});
    QVERIFY2(found.out.contains(u"the Windows registry (32-bit view)"_s), qPrintable(found.out));
    if (found.status != 0)
        QVERIFY2(found.err.contains(u"no profile"_s) ||
                     found.err.contains(u"no install path found"_s),
                 qPrintable(found.err));
    return;
#else
    // A Wine prefix whose registry names C:\Games\Halvorn.
    const QString prefix = m_dir.filePath(u"prefix"_s);
    QDir().mkpath(prefix + u"/drive_c/Games/Halvorn/PlayerProfiles"_s);
    QDir().mkpath(prefix + u"/dosdevices"_s);
    QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
    writeAll(prefix + u"/system.reg"_s,
             "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
             "[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1700000000\n"
             "#time=1d9a0b0c0d0e0f0\n\"Install Path\"=\"C:\\\\Games\\\\Halvorn\"\n");
    const QString folder = prefix + u"/drive_c/Games/Halvorn/PlayerProfiles"_s;
    QVERIFY(QFile::copy(demo(1), folder + u"/Player_01.sav"_s));

    QProcessEnvironment env;
    env.insert(u"WINEPREFIX"_s, prefix);
    const Run r = cli({u"locate"_s}, env);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(prefix + u"/system.reg"_s), qPrintable(r.out));
    QVERIFY(r.out.contains(u"Player_01.sav"_s));

    env.insert(u"WINEPREFIX"_s, m_dir.filePath(u"no-such-prefix"_s));
    const Run none = cli({u"locate"_s}, env);
    QVERIFY(none.status != 0);
    QVERIFY(none.out.contains(u"has no key"_s));
    QVERIFY(none.err.contains(u"no install path found"_s));
#endif
}

void TestCli::locateSaysTheNextStep()
{
    // No prefix anywhere: the home folder of the test is empty.
    const Run none = cli({u"locate"_s});
    QCOMPARE(none.status, 1);
    QVERIFY(none.out.contains(u"has no key"_s));
#ifdef Q_OS_WIN
    // Windows has its registry: no word of Wine prefixes, and a Windows path to name.
    const QStringList steps = {u"veltrix-cli locate: no install path found"_s, u"installer"_s,
                               u"veltrix-cli show C:\\path\\to\\Player_01.sav"_s};
    QVERIFY2(!none.err.contains(u"WINEPREFIX"_s), qPrintable(none.err));
    QVERIFY(!cli({u"locate"_s, u"--help"_s}).out.contains(u"WINEPREFIX"_s));
#else
    const QStringList steps = {u"veltrix-cli locate: no install path found"_s,
                               u"WINEPREFIX=/path/to/prefix veltrix-cli locate"_s,
                               u"steamapps/compatdata/<appid>/pfx"_s,
                               u"veltrix-cli show /path/to/Player_01.sav"_s};
#endif
    for (const QString &step : steps)
        QVERIFY2(none.err.contains(step), qPrintable(none.err));
    QVERIFY(!none.err.contains(u"WINEPREFIX is"_s));
#ifdef Q_OS_WIN
    return; // WINEPREFIX means nothing to the Windows registry
#endif

    const QString typo = m_dir.filePath(u"no-such-prefix"_s);
    QProcessEnvironment env;
    env.insert(u"WINEPREFIX"_s, typo);
    const Run wrong = cli({u"locate"_s}, env);
    QCOMPARE(wrong.status, 1);
    QVERIFY2(wrong.err.startsWith(
                 u"veltrix-cli locate: WINEPREFIX is %1, which does not exist"_s.arg(typo)),
             qPrintable(wrong.err));
}

// A Steam library of many Proton prefixes, the game in the last: telling the prefixes apart must
// not ask of every part of every prefix's path whether it is a link (a readlink() that fails for
// each). Counted by strace, as a user would count it, against the same library with the game's
// prefix alone: what that costs grows with how deep the temporary folder lies.
void TestCli::locateAsksNoLinkOfEveryPrefix()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps the game's key in its registry, not in prefixes");
#else
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    if (strace.isEmpty())
        QSKIP("strace is not installed (tools/setup.sh installs it)");
    const QString library = m_dir.filePath(u"home/.local/share/Steam"_s);
    const auto cleanUp =
        qScopeGuard([&] { QDir(m_dir.filePath(u"home/.local"_s)).removeRecursively(); });
    const QString game = library + u"/steamapps/compatdata/3000000000/pfx"_s;
    QVERIFY(QDir().mkpath(game + u"/drive_c/Games/Halvorn/PlayerProfiles"_s));
    QVERIFY(QDir().mkpath(game + u"/dosdevices"_s));
    QVERIFY(QFile::link(u"../drive_c"_s, game + u"/dosdevices/c:"_s));
    writeAll(game + u"/system.reg"_s,
             "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
             "[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1700000000\n"
             "#time=1d9a0b0c0d0e0f0\n\"Install Path\"=\"C:\\\\Games\\\\Halvorn\"\n");
    QVERIFY(QFile::copy(demo(1), game + u"/drive_c/Games/Halvorn/PlayerProfiles/Player_01.sav"_s));

    QProcessEnvironment env = underTracer();
    env.remove(u"WINEPREFIX"_s);
    Run r;
    const auto failedReadlinks = [&](const QString &name) {
        const QString trace = m_dir.filePath(name);
        r = run(strace,
                {u"-f"_s, u"-qq"_s, u"-e"_s, u"trace=readlink,readlinkat"_s, u"-o"_s, trace,
                 QStringLiteral(VELTRIX_CLI), u"locate"_s},
                env, {});
        QStringList failed;
        for (const QByteArray &line : readAll(trace).split('\n')) {
            if (line.contains("readlink") && line.contains(" = -1 "))
                failed << QString::fromLocal8Bit(line);
        }
        return failed;
    };
    const QStringList alone = failedReadlinks(u"alone.trace"_s);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(game + u"/system.reg"_s), qPrintable(r.out + r.err));

    constexpr int kPrefixes = 30;
    for (int app = 1; app < kPrefixes; ++app) {
        const QString prefix = library + u"/steamapps/compatdata/%1/pfx"_s.arg(200000 + app);
        QVERIFY(QDir().mkpath(prefix));
        writeAll(prefix + u"/system.reg"_s,
                 "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n");
    }
    const QStringList many = failedReadlinks(u"many.trace"_s);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(game + u"/system.reg"_s), qPrintable(r.out + r.err));
    QVERIFY2(many.size() - alone.size() < kPrefixes - 1,
             qPrintable(u"%1 failed readlink calls over %2 prefixes, %3 with the game's alone, "
                        u"such as:\n"_s.arg(many.size())
                            .arg(kPrefixes)
                            .arg(alone.size()) +
                        many.mid(std::max<qsizetype>(alone.size() - 2, 0), 5).join(u'\n')));
#endif
}

void TestCli::locateFindsTheGameOfEveryLauncher_data()
{
#ifndef Q_OS_WIN
    launcherhomes::addLayoutRows();
#else
    QTest::addColumn<int>("layout"); // no rows: the game's key is in the registry there
#endif
}

// The game as each launcher installs it, found by locate as a player runs it, the launcher
// named; and at once past launchers' files of no use.
void TestCli::locateFindsTheGameOfEveryLauncher()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps the game's key in its registry, not in prefixes");
#else
    QFETCH(int, layout);
    const QString home = m_dir.filePath(u"home"_s);
    const QString outside = m_dir.filePath(u"disk"_s);
    const auto cleanUp = qScopeGuard([&] {
        QDir(home).removeRecursively();
        QDir(outside).removeRecursively();
    });
    QString prefix = launcherhomes::brokenLaunchersGame(home);
    QString launcher = u"Steam"_s;
    if (layout < 0) {
        launcherhomes::writeBrokenLaunchers(home);
    } else {
        const launcherhomes::Layout l = launcherhomes::layouts()[layout];
        prefix = l.make(home, outside);
        launcher = l.launcher;
    }
    if (QTest::currentTestFailed())
        return;

    const Run r = cli({u"locate"_s});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(u" in %1: %2/system.reg"_s.arg(launcher, prefix)), qPrintable(r.out));
    QVERIFY2(
        r.out.contains(u"Profile folder: %1/drive_c/Games/Halvorn/PlayerProfiles\n"_s.arg(prefix)),
        qPrintable(r.out));
    QVERIFY2(r.out.endsWith(u"profiles: 1\n  Player_01.sav\n"_s), qPrintable(r.out));
#endif
}

void TestCli::helpForEveryCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("dashed"); // how its help shows an argument that starts with "-"
    QTest::newRow("locate") << u"locate"_s << u"Usage: veltrix-cli locate [options]\n"_s
                            << QString();
    QTest::newRow("show") << u"show"_s << u"Usage: veltrix-cli show [options] FILE...\n"_s
                          << u"a file name that starts with \"-\": veltrix-cli show -- -x.sav"_s;
    QTest::newRow("set") << u"set"_s << u"Usage: veltrix-cli set [options] FILE\n"_s
                         << u"veltrix-cli set -- -x.sav"_s;
    QTest::newRow("restore") << u"restore"_s << u"Usage: veltrix-cli restore [options] FILE\n"_s
                             << u"veltrix-cli restore -- -x.sav"_s;
    QTest::newRow("diff") << u"diff"_s << u"Usage: veltrix-cli diff [options] A B\n"_s
                          << u"veltrix-cli diff -- -x.sav"_s;
    QTest::newRow("demo") << u"demo"_s << u"Usage: veltrix-cli demo [options] DIR\n"_s
                          << u"a folder name that starts with \"-\": veltrix-cli demo -- -pilots"_s;
}

void TestCli::helpForEveryCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, usage);
    QFETCH(QString, dashed);
    const Run r = cli({command, u"--help"_s});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(usage), qPrintable(r.out));
    QVERIFY2(dashed.isEmpty() ? !r.out.contains(u"Everything after"_s)
                              : r.out.simplified().contains(dashed),
             qPrintable(r.out));
    QVERIFY(r.err.isEmpty());
    // Only what works is offered: no --help-all, and asking for it is a wrong option.
    QVERIFY2(!r.out.contains(u"--help-all"_s), qPrintable(r.out));
    const QString seeHelp = u"see 'veltrix-cli %1 --help'"_s.arg(command);
    for (const QString &wrong : {u"--help-all"_s, u"--colour"_s}) {
        const Run bad = cli({command, wrong});
        QCOMPARE(bad.status, 2);
        QVERIFY(bad.out.isEmpty());
        QVERIFY2(bad.err.contains(wrong.mid(2)) && bad.err.contains(seeHelp), qPrintable(bad.err));
        QCOMPARE(bad.err.count(u'\n'), 1);
    }

    const Run top = cli({u"--help"_s});
    QCOMPARE(top.status, 0);
    QVERIFY(top.out.contains(u"diff A B"_s));
    QVERIFY(top.out.contains(u"--version"_s));
    for (const QString &line : top.out.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
    QCOMPARE(cli({u"--version"_s}).out, u"veltrix-cli 2.0\n"_s);
}

void TestCli::setHelpListsTheGamesNames()
{
    const Run r = cli({u"set"_s, u"--help"_s});
    QCOMPARE(r.status, 0);
    for (const QString &name :
         {u"Trainee"_s, u"Gold Leader"_s, u"Supreme Allied Commander"_s, u"seeker-torpedoes"_s,
          u"gold-insignia"_s, u"Millennium Falcon"_s, u"none, bronze, silver, gold"_s,
          u"--no-backup"_s, u"--force"_s, u"counted from 0"_s, u"counted from 1"_s})
        QVERIFY2(r.out.contains(name), qPrintable(name));
    const auto lines = r.out.split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line)); // plain text that a terminal shows whole
}

void TestCli::setWithNothingToChangeWritesNothing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("no options") << QStringList{} << QByteArray();
    QTest::newRow("the rank it has") << QStringList{u"--rank"_s, u"cadet"_s} << QByteArray();
    QTest::newRow("the mission it has, as chapter.mission")
        << QStringList{u"--mission"_s, u"1.4"_s} << QByteArray();
    QTest::newRow("a change and its undoing")
        << QStringList{u"--all-items"_s, u"off"_s, u"--item"_s, u"lasers=on"_s} << QByteArray();
    QTest::newRow("its own JSON on standard input")
        << QStringList{u"--from-json"_s, u"-"_s} << QByteArray("SHOWN");
    QTest::newRow("an empty JSON object")
        << QStringList{u"--from-json"_s, u"-"_s} << QByteArray("{}");
}

void TestCli::setWithNothingToChangeWritesNothing()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    if (input == "SHOWN")
        input = cli({u"show"_s, u"--json"_s, demo(1)}).outBytes;
    const QByteArray before = readAll(demo(1));
    writeAll(backup(1), "the backup of an earlier save");
    const QDateTime modified = QFileInfo(demo(1)).lastModified();
    QTest::qSleep(20);

    const Run r = cli(QStringList{u"set"_s, demo(1)} + options, input);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, demo(1) + u": nothing to change\n"_s);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(readAll(demo(1)), before);
    QCOMPARE(QFileInfo(demo(1)).lastModified(), modified); // not even rewritten
    QCOMPARE(readAll(backup(1)), QByteArray("the backup of an earlier save"));
}

void TestCli::fromJsonRefusesWhatItCannotTake_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown key") << QByteArray(R"({"rnak": {"value": 3}})") << u"\"rnak\""_s;
    QTest::newRow("unknown key inside")
        << QByteArray(R"({"rank": {"valeu": 3}})") << u"unknown key \"rank.valeu\""_s;
    QTest::newRow("unknown key in a medal")
        << QByteArray(R"({"medals": [{"chapter": 1, "mission": 1, "medal": "gold", "colour": 1}]})")
        << u"unknown key \"medals[0].colour\""_s;
    QTest::newRow("unknown key in an array of one")
        << QByteArray(R"([{"items": [{"key": "tie", "owned": true, "price": 3}]}])")
        << u"unknown key \"items[0].price\""_s;
    QTest::newRow("rank value and name disagree")
        << QByteArray(R"({"rank": {"value": 8, "name": "Cadet"}})") << u"rank.value 8"_s;
    QTest::newRow("rank name unknown")
        << QByteArray(R"({"rank": {"name": "Admiral"}})") << u"\"Admiral\""_s;
    QTest::newRow("mission number and chapter disagree")
        << QByteArray(R"({"highestMission": {"value": 3, "chapter": 2, "mission": 1}})")
        << u"value 3 is not chapter 2 mission 1"_s;
    QTest::newRow("chapter without mission")
        << QByteArray(R"({"highestMission": {"chapter": 2}})") << u"both"_s;
    QTest::newRow("mission 19 as chapter.mission")
        << QByteArray(R"({"highestMission": {"chapter": 4, "mission": 5}})") << u"mission 19"_s;
    // The same range, and the same words, as --passcode 36.
    QTest::newRow("passcode 36")
        << QByteArray(R"({"passcodes": [{"number": 36, "entered": true}]})")
        << u"passcodes[0]: passcode 36 does not exist in the game (1 to 35)"_s;
    QTest::newRow("two profiles") << QByteArray("[{}, {}]") << u"holds 2 profiles"_s;
    QTest::newRow("not JSON") << QByteArray("rank=3") << u"is not JSON"_s;
    QTest::newRow("another format")
        << QByteArray(R"({"format": "something-else"})") << u"\"format\""_s;
    QTest::newRow("rank not an object") << QByteArray(R"({"rank": 3})") << u"rank must be"_s;
    // Numbers that are no whole number from 0 to 255, each with the field's one message; those
    // beyond int's range once reached a conversion to int before the range test.
    const QString wholeNumber = u"rank.value must be a whole number from 0 to 255"_s;
    for (const char *number : {"3.5", "1e300", "-1e300", "1e10", "-0.5", "255.5", "1e-300",
                               "\"NaN\"", "\"3\"", "true", "[]"})
        QTest::newRow(qPrintable(u"rank "_s + QLatin1StringView(number)))
            << (R"({"rank": {"value": )" + QByteArray(number) + "}}") << wholeNumber;
    QTest::newRow("medal's mission beyond int")
        << QByteArray(R"({"medals": [{"number": 4e9, "medal": "gold"}]})")
        << u"medals[0].number must be a whole number from 0 to 255"_s;
    QTest::newRow("NaN is no JSON")
        << QByteArray(R"({"rank": {"value": NaN}})") << u"is not JSON"_s;
}

void TestCli::fromJsonRefusesWhatItCannotTake()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    const QByteArray before = readAll(demo(1));
    for (const bool fromFile : {false, true}) {
        const QString file = m_dir.filePath(u"edited.json"_s);
        writeAll(file, json);
        const Run r = fromFile ? cli({u"set"_s, demo(1), u"--from-json"_s, file})
                               : cli({u"set"_s, demo(1), u"--from-json"_s, u"-"_s}, json);
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.err.contains(fromFile ? shown(file) : u"standard input"_s), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(readAll(demo(1)), before);
        QVERIFY(!QFile::exists(backup(1)));
    }
}

void TestCli::missionsAreCountedTwoWays_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("mission");
    QTest::newRow("--mission counts from 0")
        << QStringList{u"--mission"_s, u"4"_s} << QByteArray() << 4;
    QTest::newRow("--mission chapter.mission")
        << QStringList{u"--mission"_s, u"2.3"_s} << QByteArray() << 7;
    QTest::newRow("--mission last") << QStringList{u"--mission"_s, u"4.4"_s} << QByteArray() << 18;
    QTest::newRow("JSON value") << QStringList{}
                                << QByteArray(R"({"highestMission": {"value": 12}})") << 12;
    QTest::newRow("JSON chapter and mission")
        << QStringList{} << QByteArray(R"({"highestMission": {"chapter": 3, "mission": 2}})") << 11;
    QTest::newRow("JSON both, alike")
        << QStringList{}
        << QByteArray(
               R"({"highestMission": {"value": 11, "chapter": 3, "mission": 2, "name": "x"}})")
        << 11;
}

void TestCli::missionsAreCountedTwoWays()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, json);
    QFETCH(int, mission);
    if (!json.isEmpty())
        options << u"--from-json"_s << u"-"_s;
    const Run r = cli(QStringList{u"set"_s, demo(1)} + options, json);
    QCOMPARE(r.status, 0);
    QCOMPARE(int(quint8(readAll(demo(1))[50])), mission);

    // Show gives both numberings, for the highest mission and for every medal.
    const QJsonObject o =
        QJsonDocument::fromJson(cli({u"show"_s, u"--json"_s, demo(1)}).outBytes)[0].toObject();
    const QJsonObject highest = o.value(u"highestMission"_s).toObject();
    QCOMPARE(highest.value(u"value"_s).toInt(), mission);
    QCOMPARE(highest.value(u"chapter"_s).toInt(), mission / 5 + 1);
    QCOMPARE(highest.value(u"mission"_s).toInt(), mission % 5 + 1);
    const QJsonObject medal = o.value(u"medals"_s).toArray().at(mission).toObject();
    QCOMPARE(medal.value(u"number"_s).toInt(), mission);
    QCOMPARE(medal.value(u"chapter"_s).toInt(), mission / 5 + 1);
    QCOMPARE(medal.value(u"mission"_s).toInt(), mission % 5 + 1);
    QVERIFY(cli({u"show"_s, demo(1)}).out.contains(u"(%1)\n"_s.arg(mission)));
}

// Two set commands on one profile at the same moment: each holds the profile's lock while it
// reads, merges and writes, so both changes land, every time.
void TestCli::twoSetsAtOnceBothLand()
{
    const QByteArray start = readAll(demo(1));
    QCOMPARE(int(quint8(start[49])), 1); // rank Cadet, not every medal gold
    int lost = 0;
    for (int pair = 0; pair < 40; ++pair) {
        writeAll(demo(1), start);
        QProcess rank, medals;
        for (QProcess *p : {&rank, &medals}) {
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
            p->setProcessEnvironment(e);
        }
        rank.start(QStringLiteral(VELTRIX_CLI), {u"set"_s, demo(1), u"--rank"_s, u"12"_s});
        medals.start(QStringLiteral(VELTRIX_CLI),
                     {u"set"_s, demo(1), u"--all-medals"_s, u"gold"_s});
        for (QProcess *p : {&rank, &medals}) {
            QVERIFY(p->waitForFinished(30000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        const QByteArray after = readAll(demo(1));
        const bool both = quint8(after[49]) == 12 && after.mid(83, 5) == QByteArray(5, char(0xFF));
        lost += !both;
    }
    QCOMPARE(lost, 0);
}

// A profile the user may not write: set refuses before it copies, so the backup still holds
// the profile as it was before its last change.
void TestCli::readOnlyProfileKeepsItsBackup()
{
    const QByteArray oldBackup = "the backup of an earlier save";
    writeAll(backup(1), oldBackup);
    const QByteArray before = readAll(demo(1));
    QVERIFY(QFile::setPermissions(demo(1), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const Run r = cli({u"set"_s, demo(1), u"--rank"_s, u"9"_s});
    QFile::setPermissions(demo(1), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"read-only"_s) || r.err.contains(u"permission denied"_s),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(u"the backup "_s + backup(1) + u" was left as it was"_s),
             qPrintable(r.err));
    QCOMPARE(readAll(backup(1)), oldBackup);
    QCOMPARE(readAll(demo(1)), before);
}

void TestCli::saveWithoutBackup_data()
{
    QTest::addColumn<bool>("backupIsAFolder");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // A folder where the backup goes cannot be replaced, not even by root.
    QTest::newRow("no backup possible")
        << true << QStringList{} << 3 << u"saved FILE\n"_s << u"no backup: "_s;
    QTest::newRow("no backup possible, none wanted")
        << true << QStringList{u"--no-backup"_s} << 0
        << u"saved FILE (no backup made, as asked)\n"_s << QString();
    QTest::newRow("none wanted, an old backup stays")
        << false << QStringList{u"--no-backup"_s} << 0
        << u"saved FILE (no backup made, as asked)\n"_s << QString();
}

void TestCli::saveWithoutBackup()
{
    QFETCH(bool, backupIsAFolder);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QByteArray oldBackup = "the backup of an earlier save";
    if (backupIsAFolder)
        QVERIFY(QDir().mkdir(backup(1)));
    else
        writeAll(backup(1), oldBackup);
    const QByteArray before = readAll(demo(1));

    const Run r = cli(QStringList{u"set"_s, demo(1), u"--rank"_s, u"9"_s} + options);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, QString(out).replace(u"FILE"_s, demo(1)));
    if (err.isEmpty()) {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    } else {
        QVERIFY2(r.err.contains(err) && r.err.contains(u"is a folder"_s), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
    }
    const QByteArray after = readAll(demo(1));
    QCOMPARE(int(quint8(after[49])), 9); // written all the same
    QCOMPARE(after.size(), before.size());
    if (backupIsAFolder)
        QVERIFY(QFileInfo(backup(1)).isDir());
    else
        QCOMPARE(readAll(backup(1)), oldBackup);

    const Run both = cli({u"set"_s, demo(2), u"--rank"_s, u"9"_s, u"--no-backup"_s, u"--output"_s,
                          m_dir.filePath(u"copy.sav"_s)});
    QCOMPARE(both.status, 2);
}

void TestCli::fileThatIsNoProfile()
{
    // A text file given a profile's name: long enough to read, but nothing the game writes.
    QByteArray text = "# Notes\n\nA few words\r\nabout nothing. The rank byte and the mission "
                      "byte fall in the middle of this sentence, far past any rank.\n";
    text += QByteArray(200, 'x');
    const QString file = m_dir.filePath(u"demo/Player_09.sav"_s);
    writeAll(file, text);

    const QString doubt = shown(file) + u" does not look like a player profile: "_s;
    const Run shown = cli({u"show"_s, file, demo(1)});
    QCOMPARE(shown.status, 0);
    QVERIFY(shown.out.contains(
        u"name:     tes\\x0a\\x0aA few words\\x0d\\x0aa\n"_s)); // controls made visible
    QVERIFY(shown.out.contains(u"Nova Calder"_s));
    QCOMPARE(shown.err.count(u'\n'), 1);
    QVERIFY2(shown.err.contains(doubt) && shown.err.contains(u"control characters"_s) &&
                 shown.err.contains(u"far past the game's ranks"_s),
             qPrintable(shown.err));
    const QJsonArray json =
        QJsonDocument::fromJson(cli({u"show"_s, u"--json"_s, file, demo(1)}).outBytes).array();
    QCOMPARE(json.size(), 2);
    QVERIFY(!json[0][u"doubts"_s].toArray().isEmpty());
    QVERIFY(json[1][u"doubts"_s].toArray().isEmpty());

    const QString prv = m_dir.filePath(u"demo/Player_09.prv"_s);
    const Run refused = cli({u"set"_s, file, u"--rank"_s, u"3"_s});
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.contains(doubt) && refused.err.contains(u"--force"_s),
             qPrintable(refused.err));
    QCOMPARE(refused.err.count(u'\n'), 1);
    QCOMPARE(readAll(file), text);
    QVERIFY(!QFile::exists(prv));

    const Run forced = cli({u"set"_s, file, u"--rank"_s, u"3"_s, u"--force"_s});
    QCOMPARE(forced.status, 0);
    QVERIFY(forced.err.contains(doubt));
    QCOMPARE(readAll(prv), text);
    QByteArray expected = text;
    expected[49] = 3;
    QCOMPARE(readAll(file).left(50), expected.left(50));
}

void TestCli::showGoesOnPastAFailure()
{
    const QString missing = m_dir.filePath(u"demo/missing.sav"_s);
    const Run r = cli({u"show"_s, demo(1), missing, demo(2)});
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.contains(u"Nova Calder"_s));
    QVERIFY2(r.out.contains(u"Ryn Ostrava"_s), qPrintable(r.out)); // the file after the failure
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY(r.err.startsWith(u"veltrix-cli show: "_s));
    QVERIFY(r.err.contains(missing));

    const Run json = cli({u"show"_s, u"--json"_s, missing, demo(1), missing, demo(2)});
    QCOMPARE(json.status, 1);
    QCOMPARE(json.err.count(u'\n'), 2);

    if (QFileInfo::exists(u"/dev/full"_s)) {
        const Run full = run(u"/bin/sh"_s,
                             {u"-c"_s, u"exec \"$0\" show \"$1\" > /dev/full"_s,
                              QStringLiteral(VELTRIX_CLI), demo(1)},
                             {}, {});
        QCOMPARE(full.status, 1);
        QVERIFY2(full.err.startsWith(u"veltrix-cli show: cannot write standard output"_s),
                 qPrintable(full.err));
    }
    const QJsonArray shown = QJsonDocument::fromJson(json.outBytes).array();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1][u"name"_s].toString(), u"Ryn Ostrava"_s);
}

void TestCli::jsonLinesAndStandardInput()
{
    const Run lines = cli({u"show"_s, u"--jsonl"_s, demo(1), demo(2), demo(3)});
    QCOMPARE(lines.status, 0);
    const QList<QByteArray> each = lines.outBytes.split('\n');
    QCOMPARE(each.size(), 4);
    QVERIFY(each[3].isEmpty());
    QCOMPARE(QJsonDocument::fromJson(each[1]).object()[u"name"_s].toString(), u"Ryn Ostrava"_s);
    QCOMPARE(cli({u"show"_s, u"--json"_s, u"--jsonl"_s, demo(1)}).status, 2);

    const Run in = cli({u"show"_s, u"--json"_s, u"-"_s}, readAll(demo(3)));
    QCOMPARE(in.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(in.outBytes)[0].toObject();
    QCOMPARE(o[u"file"_s].toString(), u"-"_s);
    QCOMPARE(o[u"name"_s].toString(), u"Tamsin Vey"_s);
    QVERIFY(cli({u"show"_s, u"-"_s}, readAll(demo(3))).out.startsWith(u"standard input\n"_s));

    const Run shortInput = cli({u"show"_s, u"-"_s}, QByteArray(20, 'x'));
    QCOMPARE(shortInput.status, 1);
    QVERIFY2(shortInput.err.contains(u"standard input is not a player profile: it has 20 bytes"_s),
             qPrintable(shortInput.err));

    // The pipeline of show, an edit (as jq '.[0].rank = {"value": 8}' makes it) and set.
    QJsonArray shown =
        QJsonDocument::fromJson(cli({u"show"_s, u"--json"_s, demo(1)}).outBytes).array();
    QJsonObject edited = shown[0].toObject();
    edited[u"rank"_s] = QJsonObject{{u"value"_s, 8}}; // Cadet -> Gold Leader
    shown[0] = edited;
    const Run set =
        cli({u"set"_s, demo(1), u"--from-json"_s, u"-"_s}, QJsonDocument(shown).toJson());
    QCOMPARE(set.status, 0);
    QCOMPARE(int(quint8(readAll(demo(1))[49])), 8);

    const Run intoInput = cli({u"set"_s, u"-"_s, u"--rank"_s, u"2"_s}, readAll(demo(1)));
    QCOMPARE(intoInput.status, 2);
}

void TestCli::diffExitsAsDiffDoes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::newRow("equal") << QStringList{u"A"_s, u"A"_s} << 0 << QString();
    QTest::newRow("different") << QStringList{u"A"_s, u"B"_s} << 1 << QString();
    QTest::newRow("equal, one on standard input") << QStringList{u"-"_s, u"A"_s} << 0 << QString();
    QTest::newRow("missing file") << QStringList{u"A"_s, u"MISSING"_s} << 2
                                  << u"Cannot open file"_s;
    QTest::newRow("short file") << QStringList{u"SHORT"_s, u"A"_s} << 2
                                << u"is not a player profile"_s;
    QTest::newRow("one file") << QStringList{u"A"_s} << 2 << u"wrong number of arguments"_s;
    QTest::newRow("unknown option")
        << QStringList{u"A"_s, u"B"_s, u"--brief"_s} << 2 << u"see 'veltrix-cli diff --help'"_s;
}

void TestCli::diffExitsAsDiffDoes()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);
    writeAll(m_dir.filePath(u"short.sav"_s), QByteArray(10, 'x'));
    const std::map<QString, QString> files = {{u"A"_s, demo(1)},
                                              {u"B"_s, demo(2)},
                                              {u"MISSING"_s, m_dir.filePath(u"missing.sav"_s)},
                                              {u"SHORT"_s, m_dir.filePath(u"short.sav"_s)}};
    for (QString &arg : args) {
        if (const auto it = files.find(arg); it != files.end())
            arg = it->second;
    }
    const Run r = cli(QStringList{u"diff"_s} + args, readAll(demo(1)));
    QCOMPARE(r.status, status);
    if (err.isEmpty()) {
        QVERIFY(r.err.isEmpty());
        QVERIFY(!r.out.isEmpty());
    } else {
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
    }
}

void TestCli::namesThatAreNotUtf8Survive()
{
#ifdef Q_OS_WIN
    QSKIP("Names in no encoding are POSIX's bytes; Windows names are UTF-16 "
          "(namesBeyondAsciiSurvive)");
#endif
    // Only a shell makes such a name: Qt's own conversions cannot hold it.
    const QByteArray root = QFile::encodeName(m_dir.path());
    const QByteArray folder = root + "/lat\xe9n";
    std::filesystem::remove_all(folder.toStdString());
    const QString script =
        u"cd \"$1\" && \"$0\" demo \"$(printf 'lat\\351n')\" && cd \"$(printf 'lat\\351n')\" && "
        u"\"$0\" show Player_01.sav && \"$0\" set Player_02.sav --rank 9 && "
        u"\"$0\" show \"$PWD/Player_03.sav\""_s;
    const Run r =
        run(u"/bin/sh"_s, {u"-c"_s, script, QStringLiteral(VELTRIX_CLI), m_dir.path()}, {}, {});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.outBytes.startsWith(folder + "/Player_01.sav\n")); // demo's list, byte for byte
    QVERIFY(r.outBytes.contains("Nova Calder"));
    QVERIFY(r.outBytes.contains("saved Player_02.sav (backup Player_02.prv)"));
    QVERIFY(r.outBytes.contains(folder + "/Player_03.sav\n  name:     Tamsin Vey"));
    for (const char *name : {"Player_01.sav", "Player_02.sav", "Player_02.prv", "Player_03.sav"})
        QVERIFY2(std::filesystem::is_regular_file((folder + '/' + name).toStdString()), name);
    std::ifstream saved((folder + "/Player_02.sav").toStdString(), std::ios::binary);
    saved.seekg(49);
    QCOMPARE(saved.get(), 9);

    // JSON holds only Unicode: there the byte shows as U+FFFD, and the file is still shown.
    const Run json =
        run(u"/bin/sh"_s,
            {u"-c"_s, u"\"$0\" show --json \"$1/$(printf 'lat\\351n')/Player_01.sav\""_s,
             QStringLiteral(VELTRIX_CLI), m_dir.path()},
            {}, {});
    QCOMPARE(json.status, 0);
    QCOMPARE(QJsonDocument::fromJson(json.outBytes)[0][u"file"_s].toString(),
             m_dir.path() + u"/lat\ufffdn/Player_01.sav"_s);
    std::filesystem::remove_all(folder.toStdString());
}

// Names in any script, and beyond the Basic Multilingual Plane: POSIX gets them as UTF-8 bytes,
// Windows as UTF-16, which must reach the file system as the same characters.
void TestCli::namesBeyondAsciiSurvive()
{
    const QString folder = m_dir.filePath(u"Pilotes \u00e9t\u00e9 \u65e5\u672c \U0001D11E"_s);
    const QString first = folder + u"/Player_01.sav"_s;
    const Run demo = cli({u"demo"_s, folder});
    QCOMPARE(demo.status, 0);
    QVERIFY2(demo.out.startsWith(shown(first) + u'\n'), qPrintable(demo.out));
    QVERIFY(QDir(folder).exists());
    QCOMPARE(QDir(folder).entryList({u"*.sav"_s}, QDir::Files).size(), 3);

    const Run show = cli({u"show"_s, first});
    QCOMPARE(show.status, 0);
    QVERIFY2(show.out.startsWith(shown(first) + u"\n  name:     Nova Calder"_s),
             qPrintable(show.out));
    const Run json = cli({u"show"_s, u"--json"_s, first});
    QCOMPARE(QJsonDocument::fromJson(json.outBytes)[0][u"file"_s].toString(), shown(first));

    const QString second = folder + u"/Player_02.sav"_s;
    const Run set = cli({u"set"_s, second, u"--rank"_s, u"9"_s});
    QCOMPARE(set.status, 0);
    // set names the file as it was given, and its backup beside it.
    QVERIFY2(set.out.contains(u"(backup "_s + folder + u"/Player_02.prv)"_s), qPrintable(set.out));
    QCOMPARE(int(quint8(readAll(second)[49])), 9);
    QVERIFY(QFile::exists(folder + u"/Player_02.prv"_s));

    const QString copy = folder + u"/\u30b3\u30d4\u30fc.sav"_s;
    QCOMPARE(cli({u"set"_s, first, u"--rank"_s, u"3"_s, u"--output"_s, copy}).status, 0);
    QCOMPARE(int(quint8(readAll(copy)[49])), 3);
    QCOMPARE(cli({u"diff"_s, first, copy}).status, 1);
}

void TestCli::unknownNamesGetTheMostSimilar_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("a letter missing")
        << QStringList{u"shw"_s}
        << u"veltrix-cli: unknown command \"shw\"; the most similar command is \"show\"; "
           u"see 'veltrix-cli --help'\n"_s;
    QTest::newRow("two letters swapped")
        << QStringList{u"dfif"_s, u"A"_s, u"B"_s}
        << u"veltrix-cli: unknown command \"dfif\"; the most similar command is \"diff\"; "
           u"see 'veltrix-cli --help'\n"_s;
    QTest::newRow("nothing like it")
        << QStringList{u"fly"_s}
        << u"veltrix-cli: unknown command \"fly\"; see 'veltrix-cli --help'\n"_s;
    QTest::newRow("an option of the program")
        << QStringList{u"--verison"_s}
        << u"veltrix-cli: unknown option \"--verison\"; the most similar option is "
           u"\"--version\"; see 'veltrix-cli --help'\n"_s;
    QTest::newRow("an option of set")
        << QStringList{u"set"_s, u"P"_s, u"--rnak"_s, u"3"_s}
        << u"veltrix-cli set: unknown option 'rnak'; the most similar option is --rank; "
           u"see 'veltrix-cli set --help'\n"_s;
    QTest::newRow("an option like none")
        << QStringList{u"show"_s, u"--colour"_s, u"P"_s}
        << u"veltrix-cli show: unknown option 'colour'; see 'veltrix-cli show --help'\n"_s;
}

void TestCli::unknownNamesGetTheMostSimilar()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    args.replaceInStrings(u"P"_s, demo(1));
    const QByteArray before = readAll(demo(1));
    const Run r = cli(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, message);
    QCOMPARE(readAll(demo(1)), before);
}

void TestCli::helpCommandIsTheCommandsHelp_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"locate", "show", "set", "restore", "diff", "demo"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestCli::helpCommandIsTheCommandsHelp()
{
    QFETCH(QString, command);
    const Run own = cli({command, u"--help"_s});
    QCOMPARE(own.status, 0);
    const Run asked = cli({u"help"_s, command});
    QCOMPARE(asked.status, 0);
    QCOMPARE(asked.out, own.out);
    QVERIFY(asked.err.isEmpty());

    const Run top = cli({u"--help"_s});
    QVERIFY2(top.out.contains(u"help COMMAND"_s), qPrintable(top.out));
    QCOMPARE(cli({u"help"_s}).out, top.out);
    const Run unknown = cli({u"help"_s, u"nonsense"_s});
    QCOMPARE(unknown.status, 2);
    QVERIFY(unknown.out.isEmpty());
    QCOMPARE(unknown.err,
             u"veltrix-cli: unknown command \"nonsense\"; see 'veltrix-cli --help'\n"_s);
}

void TestCli::nameWithADashIsOneUnknownOption()
{
    const QString folder = m_dir.filePath(u"demo"_s);
    QVERIFY(QFile::copy(demo(1), folder + u"/-x.sav"_s));
    QProcess p;
    p.setWorkingDirectory(folder);
    const auto inFolder = [&](const QStringList &args) {
        p.start(QStringLiteral(VELTRIX_CLI), args);
        p.waitForFinished(30000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    for (const QString &command : {u"show"_s, u"diff"_s, u"set"_s}) {
        const auto [status, err] = inFolder({command, u"-x.sav"_s, u"Player_01.sav"_s});
        QCOMPARE(status, 2);
        QVERIFY2(err.startsWith(u"veltrix-cli %1: unknown option '-x.sav' "_s.arg(command)),
                 qPrintable(err));
        QVERIFY2(err.contains(u"\"--\""_s), qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
        const Run help = cli({command, u"--help"_s});
        QVERIFY2(help.out.contains(u"veltrix-cli %1 -- -x.sav"_s.arg(command)),
                 qPrintable(help.out));
    }
    // After "--" it is a file; before it, the value of an option that takes one.
    const auto [shown, err] = inFolder({u"show"_s, u"--"_s, u"-x.sav"_s});
    QCOMPARE(shown, 0);
    QVERIFY(err.isEmpty());
    QCOMPARE(inFolder({u"diff"_s, u"--"_s, u"-x.sav"_s, u"Player_01.sav"_s}).first, 0);
    QCOMPARE(
        inFolder({u"set"_s, u"Player_01.sav"_s, u"--rank"_s, u"5"_s, u"--output"_s, u"-y.sav"_s})
            .first,
        0);
    QCOMPARE(int(quint8(readAll(folder + u"/-y.sav"_s)[49])), 5);
    QCOMPARE(inFolder({u"show"_s, u"-h"_s}).first, 0);
}

void TestCli::fromJsonTakesAFile_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");
    QTest::newRow("JSON text")
        << uR"({"rank":{"value":2}})"_s
        << u"--from-json takes a file name, not JSON text; use - to read standard input"_s;
    QTest::newRow("an array of JSON")
        << uR"( [{"rank":{"value":2}}])"_s
        << u"--from-json takes a file name, not JSON text; use - to read standard input"_s;
    QTest::newRow("no such file") << u"MISSING"_s
                                  << u"--from-json wants a JSON file; cannot read MISSING: "_s;
    QTest::newRow("a folder") << u"FOLDER"_s
                              << u"--from-json wants a JSON file; FOLDER is a folder"_s;
}

void TestCli::fromJsonTakesAFile()
{
    QFETCH(QString, argument);
    QFETCH(QString, message);
    const QString missing = m_dir.filePath(u"no-such.json"_s), folder = m_dir.filePath(u"demo"_s);
    argument.replace(u"MISSING"_s, missing).replace(u"FOLDER"_s, folder);
    message.replace(u"MISSING"_s, missing).replace(u"FOLDER"_s, folder);
    const QByteArray before = readAll(demo(1));
    const Run r = cli({u"set"_s, demo(1), u"--from-json"_s, argument});
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith(u"veltrix-cli set: "_s + message), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
    QCOMPARE(readAll(demo(1)), before);
    QVERIFY(!QFile::exists(backup(1)));

    const Run help = cli({u"set"_s, u"--help"_s});
    QVERIFY2(help.out.contains(u"--from-json <FILE>"_s), qPrintable(help.out));
}

void TestCli::locateWithoutInstallPathSaysSo()
{
    // The test's home folder has no Wine prefix, so the registry names no install path.
    const Run none = cli({u"locate"_s});
    QCOMPARE(none.status, 1);
    QVERIFY2(none.out.startsWith(u"The registry has no key "_s), qPrintable(none.out));
    QVERIFY2(!none.out.contains(u"Profile folder"_s), qPrintable(none.out));
    QVERIFY2(!none.err.contains(u"PlayerProfiles"_s), qPrintable(none.err));
    QVERIFY2(none.err.startsWith(u"veltrix-cli locate: no install path found: the registry has "
                                 u"no key "_s),
             qPrintable(none.err));
    // The first line is the error, the next steps follow it.
    QVERIFY2(none.err.section(u'\n', 1).contains(u"veltrix-cli show "_s), qPrintable(none.err));
}

void TestCli::showPrintsWhatItAlwaysPrinted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input"); // a fixture for standard input, or nothing
    QTest::addColumn<int>("status");

    const QStringList many = {u"plain.sav"_s, u"missing.sav"_s,   u"accents \u00e9t\u00e9.sav"_s,
                              u"folder"_s,    u"controls.sav"_s,  u"short.sav"_s,
                              u"zeros.sav"_s, u"every bit.sav"_s, u"text.sav"_s};
    QTest::newRow("json") << (QStringList{u"--json"_s} + many) << QString() << 1;
    QTest::newRow("jsonl") << (QStringList{u"--jsonl"_s} + many) << QString() << 1;
    QTest::newRow("json-one") << QStringList{u"--json"_s, u"controls.sav"_s} << QString() << 0;
    QTest::newRow("jsonl-one") << QStringList{u"--jsonl"_s, u"every bit.sav"_s} << QString() << 0;
    QTest::newRow("json-input") << QStringList{u"--json"_s, u"-"_s, u"zeros.sav"_s}
                                << u"accents \u00e9t\u00e9.sav"_s << 0;
    QTest::newRow("jsonl-input") << QStringList{u"--jsonl"_s, u"-"_s} << u"text.sav"_s << 0;
    QTest::newRow("json-none") << QStringList{u"--json"_s, u"missing.sav"_s, u"folder"_s}
                               << QString() << 1;
    QTest::newRow("jsonl-none") << QStringList{u"--jsonl"_s, u"short.sav"_s} << QString() << 1;
}

// What show --json and --jsonl print, byte for byte, as the program printed it before it
// wrote its JSON itself: the expected text lies in tests/cli/show/, with @DIR@ for the
// folder of the fixtures.
void TestCli::showPrintsWhatItAlwaysPrinted()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QFETCH(int, status);

    const QString dir = m_dir.filePath(u"show"_s);
    QVERIFY(QDir().mkpath(dir + u"/folder"_s));
    for (const ShowFixture &f : kShowFixtures)
        writeAll(dir + u'/' + QString::fromUtf8(f.file), fixtureBytes(f));
    writeAll(dir + u"/short.sav"_s, QByteArray(20, 'x'));

    QStringList full = {u"show"_s};
    for (const QString &a : args)
        full << (a.startsWith(u'-') ? a : dir + u'/' + a);
    const Run r = cli(full, input.isEmpty() ? QByteArray() : readAll(dir + u'/' + input));

    // The folder as JSON writes it, and as messages name it.
    const QString native = shown(dir) + QDir::separator();
    QByteArray inJson = QJsonDocument(QJsonArray{native}).toJson(QJsonDocument::Compact);
    inJson = inJson.mid(2, inJson.size() - 4);
    QByteArray out = r.outBytes;
#ifdef Q_OS_WIN
    out.replace("\r\n", "\n");
#endif
    out.replace(inJson, "@DIR@/");
    // Messages of the reader name a file as it was given, the others by its absolute path.
    QString err = r.err;
    err.replace(native, u"@DIR@/"_s).replace(dir + u'/', u"@DIR@/"_s);

    const QString expected = u":/show/%1"_s.arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QFile::exists(expected + u".out"_s));
    const QByteArray expectedOut = readAll(expected + u".out"_s);
    if (out != expectedOut) {
        // The first byte that differs, with a little around it.
        qsizetype at = 0;
        while (at < out.size() && at < expectedOut.size() && out[at] == expectedOut[at])
            ++at;
        const qsizetype from = std::max<qsizetype>(at - 40, 0);
        const QString message = u"standard output differs at byte %1: \"%2\" where \"%3\" was"_s;
        QFAIL(qPrintable(message.arg(at).arg(QString::fromUtf8(out.mid(from, 80)),
                                             QString::fromUtf8(expectedOut.mid(from, 80)))));
    }
    QCOMPARE(err, QString::fromUtf8(readAll(expected + u".err"_s)));
    QCOMPARE(r.status, status);
}

void TestCli::quickCommandsAnswerAsTheProgramWithQt_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input"); // demo profile for standard input, or nothing
    const QString one = u"demo/Player_01.sav"_s, two = u"demo/Player_02.sav"_s;
    QTest::newRow("locate, no game") << QStringList{u"locate"_s} << QString();
    QTest::newRow("json") << QStringList{u"show"_s, u"--json"_s, one, two} << QString();
    QTest::newRow("jsonl after the files")
        << QStringList{u"show"_s, one, two, u"--jsonl"_s} << QString();
    QTest::newRow("the option twice")
        << QStringList{u"show"_s, u"--json"_s, one, u"--json"_s} << QString();
    QTest::newRow("files after --")
        << QStringList{u"show"_s, u"--jsonl"_s, u"--"_s, u"--json"_s, u"-x.sav"_s, one}
        << QString();
    QTest::newRow("standard input") << QStringList{u"show"_s, u"--json"_s, u"-"_s, one} << two;
    QTest::newRow("missing, a folder, empty")
        << QStringList{u"show"_s, u"--jsonl"_s, u"gone.sav"_s, u"demo"_s, u""_s} << QString();
    QTest::newRow("both options") << QStringList{u"show"_s, u"--json"_s, u"--jsonl"_s, one}
                                  << QString();
    QTest::newRow("no file") << QStringList{u"show"_s, u"--json"_s} << QString();
    QTest::newRow("-- and no file") << QStringList{u"show"_s, u"--json"_s, u"--"_s} << QString();
    QTest::newRow("help") << QStringList{u"show"_s, u"--jsonl"_s, u"--help"_s} << QString();
    QTest::newRow("an option show has not")
        << QStringList{u"show"_s, u"--jsonx"_s, one} << QString();
    QTest::newRow("a file name with one dash")
        << QStringList{u"show"_s, u"--json"_s, u"-x.sav"_s} << QString();
    QTest::newRow("words") << QStringList{u"show"_s, one} << QString();
    QTest::newRow("locate with an argument") << QStringList{u"locate"_s, one} << QString();
}

// veltrix-cli answers locate and show --json/--jsonl itself, without Qt, and leaves the other
// command lines to the program with Qt: whichever answers, the answer is the same, to the byte.
void TestCli::quickCommandsAnswerAsTheProgramWithQt()
{
#ifndef VELTRIX_CLI_QT
    QSKIP("one program answers every command line here");
#else
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    const auto runIn = [&](const QString &program) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
        e.remove(u"WINEPREFIX"_s);
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(m_dir.path());
        p.start(program, args);
        p.write(input.isEmpty() ? QByteArray() : readAll(m_dir.filePath(input)));
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return std::tuple(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                          p.readAllStandardOutput(), p.readAllStandardError());
    };
    const auto [status, out, err] = runIn(QStringLiteral(VELTRIX_CLI));
    const auto [qtStatus, qtOut, qtErr] = runIn(QStringLiteral(VELTRIX_CLI_QT));
    QCOMPARE(err, qtErr);
    QCOMPARE(out, qtOut);
    QCOMPARE(status, qtStatus);
#endif
}

void TestCli::quickCommandsLoadNoQt_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withQt");
    QTest::newRow("locate") << QStringList{u"locate"_s} << false;
    QTest::newRow("show --json") << QStringList{u"show"_s, u"--json"_s, u"@1"_s} << false;
    QTest::newRow("show --jsonl") << QStringList{u"show"_s, u"@1"_s, u"--jsonl"_s} << false;
    QTest::newRow("show in words") << QStringList{u"show"_s, u"@1"_s} << true;
    QTest::newRow("diff") << QStringList{u"diff"_s, u"@1"_s, u"@2"_s} << true;
}

// Loading Qt takes longer than locate's work with one prefix, or show's with a thousand files:
// those command lines run without it; the others in the program with Qt.
void TestCli::quickCommandsLoadNoQt()
{
#ifndef VELTRIX_CLI_QT
    QSKIP("one program answers every command line here");
#else
    QFETCH(QStringList, args);
    QFETCH(bool, withQt);
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    if (strace.isEmpty())
        QSKIP("strace is not installed (tools/setup.sh installs it)");
    for (QString &a : args) {
        if (a.startsWith(u'@'))
            a = demo(a.mid(1).toInt());
    }
    const QString trace = m_dir.filePath(u"load.trace"_s);
    const Run r = run(strace,
                      QStringList{u"-f"_s, u"-qq"_s, u"-e"_s, u"trace=execve,openat"_s, u"-o"_s,
                                  trace, QStringLiteral(VELTRIX_CLI)} +
                          args,
                      underTracer(), {});
    QVERIFY2(r.status >= 0, qPrintable(r.err));
    const QByteArray calls = readAll(trace);
    QVERIFY2(calls.contains("libQt6Core.so") == withQt,
             qPrintable(QString::fromLocal8Bit(calls.left(3000))));
    QCOMPARE(calls.contains("/veltrix-cli-qt\""), withQt);
#endif
}

// show reads each profile with one open, one status, one read and one close, asks for the
// working folder once, and writes its output in large writes: once it took ten calls a file.
void TestCli::showReadsEachFileInFourCalls()
{
#ifdef Q_OS_WIN
    QSKIP("strace counts the calls of Linux");
#else
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    if (strace.isEmpty())
        QSKIP("strace is not installed (tools/setup.sh installs it)");
    const QString dir = m_dir.filePath(u"many"_s);
    QVERIFY(QDir().mkpath(dir));
    constexpr int kFiles = 40;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        files << dir + u"/p%1.sav"_s.arg(i);
        QVERIFY(QFile::copy(demo(1 + i % 3), files.last()));
    }
    const QString trace = m_dir.filePath(u"calls.trace"_s);
    const Run r =
        run(strace,
            QStringList{u"-qq"_s, u"-e"_s,
                        u"trace=openat,newfstatat,fstat,statx,fcntl,read,pread64,close,"
                        u"getcwd,write"_s,
                        u"-o"_s, trace, QStringLiteral(VELTRIX_CLI), u"show"_s, u"--jsonl"_s} +
                files,
            underTracer(), {});
    QCOMPARE(r.status, 0);
    // The calls on each profile: its open, then those on its descriptor up to its close.
    std::map<QString, int> calls;
    std::map<QByteArray, QString> open; // descriptor: file
    int workingFolder = 0, writes = 0;
    for (const QByteArray &line : readAll(trace).split('\n')) {
        const qsizetype paren = line.indexOf('(');
        const QByteArray call = line.left(paren);
        const QByteArray first = line.mid(paren + 1, line.indexOf(',', paren) - paren - 1);
        if (call == "openat" && line.contains(QFile::encodeName(dir))) {
            const qsizetype from = line.indexOf('"') + 1;
            const QString file = QString::fromUtf8(line.mid(from, line.indexOf('"', from) - from));
            ++calls[file];
            open[line.mid(line.lastIndexOf("= ") + 2)] = file;
        } else if (const auto it = open.find(
                       call == "close" ? line.mid(paren + 1, line.indexOf(')') - paren - 1)
                                       : first);
                   it != open.end()) {
            ++calls[it->second];
            if (call == "close")
                open.erase(it);
        }
        workingFolder += call == "getcwd";
        writes += call == "write" && first == "1";
    }
    for (const QString &file : files)
        QVERIFY2(calls[file] == 4, qPrintable(u"%1 calls on %2"_s.arg(calls[file]).arg(file)));
    QVERIFY(workingFolder <= 1);
    QVERIFY2(writes <= r.outBytes.size() / (64 * 1024) + 1,
             qPrintable(u"%1 writes for %2 bytes"_s.arg(writes).arg(r.outBytes.size())));
#endif
}

// What is said about a file comes where the file is, also with the output held for large
// writes: with both streams in one place, the message stands between the objects before and
// after the file.
void TestCli::aMessageComesWhereItsFileIs()
{
    QStringList files;
    for (int i = 0; i < 12; ++i) // some 150 KB of JSON: more than a write takes
        files << demo(1 + i % 3);
    files << m_dir.filePath(u"gone.sav"_s) << demo(2);
    const Run apart = cli(QStringList{u"show"_s, u"--json"_s} + files);
    QCOMPARE(apart.status, 1);
    QVERIFY(apart.outBytes.size() > 2 * 64 * 1024);

    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VELTRIX_CLI), QStringList{u"show"_s, u"--json"_s} + files);
    QVERIFY(p.waitForFinished(30000));
    QByteArray merged = p.readAll();
    // Where the thirteenth object would begin: after the twelfth, before its comma.
    QByteArray expected = apart.outBytes;
#ifdef Q_OS_WIN
    merged.replace("\r\n", "\n");
    expected.replace("\r\n", "\n");
#endif
    qsizetype at = 0;
    for (int object = 0; object < 12; ++object)
        at = expected.indexOf("\n    }", at) + 6;
    expected.insert(at, apart.err.toUtf8());
    if (merged != expected) {
        qsizetype differ = 0;
        while (differ < merged.size() && differ < expected.size() &&
               merged[differ] == expected[differ])
            ++differ;
        const qsizetype from = std::max<qsizetype>(differ - 60, 0);
        QFAIL(qPrintable(
            u"the output differs at byte %1 of %2: \"%3\" where \"%4\" was wanted"_s.arg(differ)
                .arg(expected.size())
                .arg(QString::fromUtf8(merged.mid(from, 160)),
                     QString::fromUtf8(expected.mid(from, 160)))));
    }
}

// On Windows the program reads its command line itself, as cmd hands it over: wildcards in
// file names are expanded unless quoted (in name order), /? and -? ask for help, and a path
// that starts with \\?\ is named as given.
void TestCli::windowsCommandLine_data()
{
    QTest::addColumn<QString>("line"); // run in the demo folder; FOLDER: its full path
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("said");

    const QStringList all{u"Nova Calder"_s, u"Ryn Ostrava"_s, u"Tamsin Vey"_s};
    QTest::newRow("star") << u"show Player_0*.sav"_s << 0 << all;
    QTest::newRow("question mark") << u"show Player_0?.sav"_s << 0 << all;
    QTest::newRow("in a folder") << u"show ..\\demo\\*_02.SAV"_s << 0
                                 << QStringList{u"demo\\Player_02.sav"_s, u"Ryn Ostrava"_s};
    QTest::newRow("quoted: a name")
        << u"show \"Player_0*.sav\""_s << 1 << QStringList{u"Player_0*.sav"_s};
    QTest::newRow("partly quoted: a name")
        << u"show Player_\"0*\".sav"_s << 1 << QStringList{u"Player_0*.sav"_s};
    QTest::newRow("no match: as given")
        << u"show Nobody*.sav"_s << 1 << QStringList{u"Nobody*.sav"_s};
    QTest::newRow("/?") << u"/?"_s << 0 << QStringList{u"Usage: veltrix-cli COMMAND"_s};
    QTest::newRow("-?") << u"-?"_s << 0 << QStringList{u"Usage: veltrix-cli COMMAND"_s};
    QTest::newRow("show /?") << u"show /?"_s << 0 << QStringList{u"Usage: veltrix-cli show"_s};
    QTest::newRow("\\\\?\\ path") << u"show \\\\?\\FOLDER\\Player_01.sav"_s << 0
                                  << QStringList{u"\\\\?\\FOLDER\\Player_01.sav"_s,
                                                 u"Nova Calder"_s};
}

void TestCli::windowsCommandLine()
{
#ifndef Q_OS_WIN
    QSKIP("the shell expands wildcards on POSIX systems, and /? is a path there");
#else
    QFETCH(QString, line);
    QFETCH(int, status);
    QFETCH(QStringList, said);
    const QString folder = QDir::toNativeSeparators(m_dir.filePath(u"demo"_s));
    line.replace(u"FOLDER"_s, folder);
    for (QString &words : said)
        words.replace(u"FOLDER"_s, folder);
    QProcess p;
    p.setProgram(QStringLiteral(VELTRIX_CLI));
    p.setNativeArguments(line);
    p.setWorkingDirectory(folder);
    p.start();
    QVERIFY(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QCOMPARE(p.exitCode(), status);
    qsizetype at = 0;
    for (const QString &words : said) {
        at = out.indexOf(words, at);
        QVERIFY2(at >= 0, qPrintable(words + u" not in order in: "_s + out));
    }
#endif
}

QTEST_GUILESS_MAIN(TestCli)
// set --item lasers=on when the file had lasers on as set first read it, and another program
// turned them off before set could take the lock: lasers are on afterwards, the rest is that
// program's.
void TestCli::setWritesTheValuesAskedFor()
{
#ifndef Q_OS_LINUX
    QSKIP("inotify tells when set has opened the profile for its save");
#else
    const QString file = demo(3); // the third pilot has every item
    const QByteArray on = readAll(file);
    const QString off = m_dir.filePath(u"off.sav"_s);
    QCOMPARE(cli({u"set"_s, file, u"--item"_s, u"lasers=off"_s, u"--output"_s, off}).status, 0);
    const QByteArray byGame = readAll(off);
    QVERIFY(byGame != on);

    // Another program of ours holds the lock, so that set waits after its first reading.
    const int held = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    const int events = ::inotify_init1(IN_CLOEXEC);
    // The closes too: the system merges an event with the one still unread before it when they
    // are alike, so two openings in a row would be told as one.
    QVERIFY(::inotify_add_watch(events, QFile::encodeName(file).constData(),
                                IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE) >= 0);
    QProcess set;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    set.setProcessEnvironment(env);
    set.start(QStringLiteral(VELTRIX_CLI), {u"set"_s, file, u"--item"_s, u"lasers=on"_s});
    QVERIFY(set.waitForStarted(30000));
    // Its first opening reads the file; the second is the save's, which then waits for the lock.
    int opened = 0;
    for (int waited = 0; opened < 2 && waited < 100 && set.state() == QProcess::Running; ++waited) {
        pollfd ready{events, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(events, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                opened += (event->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }
    ::close(events);
    const bool waitsForTheLock = opened >= 2;
    if (waitsForTheLock)
        writeAll(file, byGame); // the other program turns lasers off meanwhile
    ::close(held);
    QVERIFY(set.waitForFinished(30000));
    QVERIFY2(waitsForTheLock, qPrintable(u"set did not open the file for its save: "_s +
                                         QString::fromUtf8(set.readAllStandardOutput())));
    QCOMPARE(set.exitCode(), 0);
    QCOMPARE(readAll(file), on);
    QCOMPARE(readAll(backup(3)), byGame);
#endif
}

#include "tst_cli.moc"

void TestCli::restorePutsTheBackupBack_data()
{
    QTest::addColumn<QByteArray>("prv"); // "set": as set left it; else the backup's bytes
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("locked"); // another program holds the profile's lock meanwhile
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("swapped"); // the two files' bytes changed places
    QTest::addColumn<QString>("out");  // what standard output holds, FILE and BACKUP named so
    QTest::addColumn<QString>("err");  // what standard error holds (empty: nothing)
    const QByteArray other = "demo/Player_02.sav";
    QTest::newRow("plain") << "set"_ba << QStringList() << 1 << false << 0 << true
                           << u"FILE: put back from BACKUP\nrank: Major (9) -> Cadet (1)\n"
                              u"medal, chapter 1 mission 1 (Ambush at Mos Eisley): gold -> "
                              u"silver\nBACKUP holds FILE as it was: restore again to undo this\n"_s
                           << QString();
    QTest::newRow("twice undoes it")
        << "set"_ba << QStringList() << 2 << false << 0 << false
        << u"FILE: put back from BACKUP\nrank: Cadet (1) -> Major (9)\n"_s << QString();
    QTest::newRow("another pilot")
        << other << QStringList() << 1 << false << 1 << false << QString()
        << u"holds another pilot, \"Ryn Ostrava\", not "
           u"\"Nova Calder\". Nothing was restored. "
           u"(--force puts it back all the same)\n"_s;
    QTest::newRow("another pilot, forced")
        << other << QStringList{u"--force"_s} << 1 << false << 0 << true
        << u"name: \"Nova Calder\" -> \"Ryn Ostrava\"\n"_s
        << u"BACKUP: it holds another pilot, \"Ryn Ostrava\", not \"Nova Calder\"; put back "
           u"all the same (--force)\n"_s;
    QTest::newRow("no backup") << QByteArray() << QStringList() << 1 << false << 1 << false
                               << QString()
                               << u"There is no backup BACKUP to put back (Save and set keep "
                                  u"one). Nothing was restored.\n"_s;
    QTest::newRow("a backup that is no profile")
        << "[Settings]\nSound=On\n"_ba << QStringList{u"--force"_s} << 1 << false << 1 << false
        << QString()
        << u"BACKUP is not a player profile: it has 20 bytes, a profile has at least 161. "
           u"Nothing was restored.\n"_s;
    QTest::newRow("the lock held")
        << "set"_ba << QStringList() << 1 << true << 1 << false << QString()
        << u"FILE is being saved by another program. Nothing was "
           u"restored.\n"_s;
}

// restore swaps a profile and its backup, or refuses and leaves both as they were; whatever it
// does, it leaves no file of its own behind.
void TestCli::restorePutsTheBackupBack()
{
    QFETCH(QByteArray, prv);
    QFETCH(QStringList, options);
    QFETCH(int, runs);
    QFETCH(bool, locked);
    QFETCH(int, status);
    QFETCH(bool, swapped);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QCOMPARE(cli({u"set"_s, demo(1), u"--rank"_s, u"9"_s, u"--medal"_s, u"1.1=gold"_s}).status, 0);
    if (prv.isEmpty())
        QVERIFY(QFile::remove(backup(1)));
    else if (prv.startsWith("demo/"))
        writeAll(backup(1), readAll(m_dir.filePath(QString::fromLatin1(prv))));
    else if (prv != "set")
        writeAll(backup(1), prv);
    const QByteArray profileBefore = readAll(demo(1)), backupBefore = readAll(backup(1));

    std::optional<veltrix::FileLock> lock;
    if (locked)
        lock.emplace(demo(1).toUtf8().toStdString());
    Run r;
    for (int i = 0; i < runs; ++i)
        r = cli(QStringList{u"restore"_s, demo(1)} + options);
    lock.reset();
    const auto named = [&](QString text) {
        return text.replace(u"BACKUP"_s, backup(1)).replace(u"FILE"_s, demo(1));
    };
    QVERIFY2(r.status == status, qPrintable(u"exit status %1: "_s.arg(r.status) + r.err));
    if (out.isEmpty())
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    else
        QVERIFY2(r.out.contains(named(out)), qPrintable(r.out));
    if (err.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    else
        QVERIFY2(r.err.endsWith(named(err)), qPrintable(r.err));
    QCOMPARE(readAll(demo(1)), swapped ? backupBefore : profileBefore);
    QCOMPARE(readAll(backup(1)), swapped ? profileBefore : backupBefore);
    QCOMPARE(QFile::exists(backup(1)), !prv.isEmpty());
    QCOMPARE(QDir(m_dir.filePath(u"demo"_s)).entryList(QDir::Files | QDir::Hidden).size(),
             prv.isEmpty() ? 3 : 4);
}

void TestCli::restoreCutShortAtAnyStep_data()
{
    QTest::addColumn<QString>("call"); // the system call at which restore is killed
    QTest::addColumn<int>("when");     // which one of them
    QTest::newRow("making the kept copy") << u"renameat"_s << 1;
    QTest::newRow("putting the backup back") << u"renameat"_s << 2;
    QTest::newRow("writing the new backup") << u"renameat"_s << 3;
    QTest::newRow("removing the kept copy") << u"unlink"_s << 1;
}

// restore killed at each of its steps: both profiles are whole in some file, and the next restore
// ends where an uninterrupted one would have, with no file of its own left behind.
void TestCli::restoreCutShortAtAnyStep()
{
#ifdef Q_OS_WIN
    QSKIP("strace kills at a system call; the steps are the same code on Windows");
#else
    QFETCH(QString, call);
    QFETCH(int, when);
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    if (strace.isEmpty())
        QSKIP("strace is not installed (tools/setup.sh installs it)");
    QCOMPARE(cli({u"set"_s, demo(1), u"--rank"_s, u"9"_s}).status, 0);
    const QByteArray profile = readAll(demo(1)), earlier = readAll(backup(1));
    const QString keptFile = demo(1) + u".before-restore"_s;

    const Run killed = run(strace,
                           {u"-f"_s, u"-qq"_s, u"-o"_s, QProcess::nullDevice(), u"-e"_s,
                            u"inject=%1:signal=KILL:when=%2"_s.arg(call).arg(when),
                            QStringLiteral(VELTRIX_CLI), u"restore"_s, demo(1)},
                           underTracer(), {});
    QVERIFY2(killed.status != 0 && !killed.out.contains(u"restore again"_s),
             qPrintable(u"not killed: "_s + killed.out + killed.err));
    QByteArrayList held{readAll(demo(1)), readAll(backup(1)), readAll(keptFile)};
    QVERIFY2(held.contains(profile) && held.contains(earlier),
             qPrintable(u"cut short at %1 %2, the files hold %3, %4 and %5 bytes"_s.arg(call)
                            .arg(when)
                            .arg(held[0].size())
                            .arg(held[1].size())
                            .arg(held[2].size())));

    const Run again = cli({u"restore"_s, demo(1)});
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(readAll(demo(1)), earlier);
    QCOMPARE(readAll(backup(1)), profile);
    QVERIFY(!QFile::exists(keptFile));
#endif
}

void TestCli::writesLandOnlyInTheTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // how standard error ends, TARGET, FILE and BACKUP named so
    const QString refused = u"veltrix-cli set: Cannot copy FILE to TARGET: TARGET %1; nothing was "
                            u"saved.\n"_s;
    QTest::newRow("--output through a link to a file elsewhere") << u"link"_s << 0 << QString();
    QTest::newRow("--output /dev/stdout, standard output a file")
        << u"stdout to a file"_s << 0 << QString();
    QTest::newRow("--output /dev/stdout, standard output a pipe")
        << u"stdout to a pipe"_s << 1 << refused.arg(u"is a named pipe (FIFO), not a file"_s);
    QTest::newRow("--output a link to /dev/null")
        << u"null"_s << 1 << refused.arg(u"is a device, not a file"_s);
    QTest::newRow("--output a link that leads to no file")
        << u"dangling"_s << 1 << refused.arg(u"is a symbolic link that leads to no file"_s);
    QTest::newRow("--output over a private file, which stays private")
        << u"private"_s << 0 << QString();
    QTest::newRow("--output a new file under umask 077") << u"umask"_s << 0 << QString();
    QTest::newRow("the backup has the profile's mode") << u"backup"_s << 0 << QString();
    QTest::newRow("the backup is never written through a link")
        << u"backup link"_s << 3
        << u"veltrix-cli set: no backup: Cannot copy FILE to BACKUP: BACKUP is a symbolic link; "
           u"FILE was saved without one\n"_s;
}

// Where `set` writes: only into the file named, or the file a link there leads to (the link
// stays), never onto a device or a pipe; /dev/stdout is one or the other. A link in the test's
// folder stands for /dev/stdout itself (/proc/self/fd/1, what /dev/stdout leads to): the old
// code renamed over the link, and as root it must never get near the machine's own. The
// written file keeps an existing file's mode, or gets the umask's; a backup the profile's.
void TestCli::writesLandOnlyInTheTarget()
{
#ifdef Q_OS_WIN
    QSKIP("links, modes and /dev/stdout are POSIX's");
#else
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, err);
    const QString elsewhere = m_dir.filePath(u"elsewhere"_s);
    QDir(elsewhere).removeRecursively();
    QVERIFY(QDir().mkdir(elsewhere));
    const QString other = elsewhere + u"/Copy.sav"_s;
    const QByteArray otherBytes = QByteArray(300, 'x');
    const QByteArray before = readAll(demo(2));
    const QString expectedCopy = m_dir.filePath(u"expected.sav"_s);
    QFile::remove(expectedCopy);
    QCOMPARE(cli({u"set"_s, demo(2), u"--rank"_s, u"2"_s, u"--output"_s, expectedCopy}).status, 0);
    const QByteArray expected = readAll(expectedCopy);
    QVERIFY(expected != before);

    const bool ofBackup = kind.startsWith(u"backup"_s);
    QString target = ofBackup ? backup(2) : m_dir.filePath(u"demo/Copy.sav"_s);
    QString leadsTo;
    const auto modeOf = [](const QString &path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    if (kind == u"link"_s || kind == u"backup link"_s) {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(otherBytes);
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0640), 0);
        leadsTo = other;
    } else if (kind.startsWith(u"stdout"_s)) {
        leadsTo = u"/proc/self/fd/1"_s;
    } else if (kind == u"null"_s) {
        leadsTo = u"/dev/null"_s;
    } else if (kind == u"dangling"_s) {
        leadsTo = elsewhere + u"/gone.sav"_s;
    } else if (kind == u"private"_s) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(otherBytes);
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    } else if (kind == u"backup"_s) {
        QCOMPARE(::chmod(QFile::encodeName(demo(2)).constData(), 0640), 0);
    }
    if (!leadsTo.isEmpty())
        QCOMPARE(::symlink(QFile::encodeName(leadsTo).constData(),
                           QFile::encodeName(target).constData()),
                 0);
    const QStringList entries =
        QDir(m_dir.filePath(u"demo"_s))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    p.setProcessEnvironment(e);
    const QString outFile = m_dir.filePath(u"out.txt"_s);
    if (kind == u"stdout to a file"_s)
        p.setStandardOutputFile(outFile);
    QStringList args{u"set"_s, demo(2), u"--rank"_s, u"2"_s};
    if (!ofBackup)
        args << u"--output"_s << target;
    const mode_t oldMask = ::umask(kind == u"umask"_s ? 077 : 022);
    p.start(QStringLiteral(VELTRIX_CLI), args);
    const bool started = p.waitForStarted(30000);
    ::umask(oldMask);
    QVERIFY(started);
    QVERIFY(p.waitForFinished(30000));
    const QString errText = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == status, qPrintable(errText));
    const QString named = QString(err)
                              .replace(u"TARGET"_s, target)
                              .replace(u"BACKUP"_s, backup(2))
                              .replace(u"FILE"_s, demo(2));
    QVERIFY2(named.isEmpty() ? errText.isEmpty() : errText.endsWith(named), qPrintable(errText));

    // A link stays the link it was; the file it leads to has the bytes when it was followed.
    struct stat st
    {
    };
    if (!leadsTo.isEmpty()) {
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(QFile::symLinkTarget(target), leadsTo);
    }
    QStringList entriesNow =
        QDir(m_dir.filePath(u"demo"_s))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (kind == u"umask"_s || kind == u"backup"_s)
        entriesNow.removeOne(QFileInfo(target).fileName());
    QCOMPARE(entriesNow, entries);
    QCOMPARE(readAll(demo(2)), ofBackup ? expected : before);
    if (kind == u"link"_s) {
        QCOMPARE(readAll(other), expected);
        QCOMPARE(modeOf(other), mode_t(0640));
    } else if (kind == u"backup link"_s) {
        QCOMPARE(readAll(other), otherBytes);
    } else if (kind == u"stdout to a file"_s) {
        QCOMPARE(readAll(outFile), expected);
    } else if (kind == u"private"_s || kind == u"umask"_s) {
        QCOMPARE(readAll(target), expected);
        QCOMPARE(modeOf(target), mode_t(0600));
    } else if (kind == u"backup"_s) {
        QCOMPARE(readAll(target), before);
        QCOMPARE(modeOf(target), mode_t(0640));
        QCOMPARE(modeOf(demo(2)), mode_t(0640));
    }
    QCOMPARE(::stat("/dev/null", &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
    QVERIFY(QDir(elsewhere).removeRecursively());
#endif
}
