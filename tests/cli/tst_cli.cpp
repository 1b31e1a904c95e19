#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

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
    void helpForEveryCommand();

private:
    Run cli(const QStringList &args, const QProcessEnvironment &env = {});
    QString demo(int n) const { return m_dir.filePath(u"demo/Player_0%1.sav"_s.arg(n)); }

    QTemporaryDir m_dir;
};

Run TestCli::cli(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    e.insert(u"HOME"_s, m_dir.filePath(u"home"_s)); // never the real home folder
    e.remove(u"WINEPREFIX"_s);
    if (env.contains(u"WINEPREFIX"_s))
        e.insert(u"WINEPREFIX"_s, env.value(u"WINEPREFIX"_s));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(VELTRIX_CLI), args);
    if (!p.waitForFinished(30000))
        return {};
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    QString err = QString::fromUtf8(p.readAllStandardError());
#ifdef Q_OS_WIN
    // A console program's text ends its lines with CR LF on Windows.
    out.replace(u"\r\n"_s, u"\n"_s);
    err.replace(u"\r\n"_s, u"\n"_s);
#endif
    return {p.exitCode(), out, err};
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
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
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
    QTest::newRow("rank 16") << QStringList{u"--rank"_s, u"16"_s} << u"rank \"16\""_s;
    QTest::newRow("rank name") << QStringList{u"--rank"_s, u"Admiral"_s} << u"Admiral"_s;
    QTest::newRow("mission 19") << QStringList{u"--mission"_s, u"19"_s} << u"mission \"19\""_s;
    QTest::newRow("chapter 5") << QStringList{u"--medal"_s, u"5.1=gold"_s} << u"5.1"_s;
    QTest::newRow("platinum") << QStringList{u"--medal"_s, u"1.1=platinum"_s} << u"platinum"_s;
    QTest::newRow("passcode 36") << QStringList{u"--passcode"_s, u"36=on"_s} << u"36"_s;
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
    QCOMPARE(r.status, 0);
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
    QTest::newRow("unknown option") << QStringList{u"show"_s, u"--colour"_s, u"x"_s} << u"colour"_s;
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
        QVERIFY2(found.err.contains(u"no profile"_s), qPrintable(found.err));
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
    QVERIFY(none.err.contains(u"no profile"_s));
#endif
}

void TestCli::helpForEveryCommand()
{
    for (const QString &command : {u"locate"_s, u"show"_s, u"set"_s, u"diff"_s, u"demo"_s}) {
        const Run r = cli({command, u"--help"_s});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(u"Usage:"_s), qPrintable(command));
    }
    const Run r = cli({u"--help"_s});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(u"diff A B"_s));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
