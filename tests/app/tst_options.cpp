// The window program's command line: options like any Linux program's, files after them.

#include "app/StartOptions.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::vector<std::string>)

class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void readsOptionsAndFiles_data();
    void readsOptionsAndFiles();
    void theProgramAnswersWithoutADisplay_data();
    void theProgramAnswersWithoutADisplay();
};

using Args = std::vector<std::string>;

void TestOptions::readsOptionsAndFiles_data()
{
    QTest::addColumn<Args>("args");
    QTest::addColumn<int>("exitCode"); // -1: the editor starts
    QTest::addColumn<Args>("files");
    QTest::addColumn<QString>("says"); // on standard output for 0, on standard error for 2
    QTest::newRow("nothing") << Args{} << -1 << Args{} << QString();
    QTest::newRow("files") << Args{"a.sav", "b/Player_02.sav"} << -1
                           << Args{"a.sav", "b/Player_02.sav"} << QString();
    QTest::newRow("--help") << Args{"--help"} << 0 << Args{} << u"Usage: veltrix"_s;
    QTest::newRow("-h after a file") << Args{"a.sav", "-h"} << 0 << Args{} << u"Usage: veltrix"_s;
    QTest::newRow("--version") << Args{"--version"} << 0 << Args{} << u"veltrix 2.0\n"_s;
    QTest::newRow("unknown long option")
        << Args{"--colour", "a.sav"} << 2 << Args{}
        << u"veltrix: unknown option '--colour' (veltrix --help lists them)\n"_s;
    QTest::newRow("unknown short option") << Args{"-x"} << 2 << Args{} << u"'-x'"_s;
    QTest::newRow("-- ends the options")
        << Args{"--", "--help", "-x.sav"} << -1 << Args{"--help", "-x.sav"} << QString();
    QTest::newRow("a lone dash is a name") << Args{"-"} << -1 << Args{"-"} << QString();
    QTest::newRow("Qt's options and their values go to Qt")
        << Args{"-platform", "offscreen", "--style", "fusion", "-reverse", "a.sav"} << -1
        << Args{"a.sav"} << QString();
}

void TestOptions::readsOptionsAndFiles()
{
    QFETCH(Args, args);
    QFETCH(int, exitCode);
    QFETCH(Args, files);
    QFETCH(QString, says);
    const StartOptions options = parseStartOptions(args, "2.0");
    QCOMPARE(options.exitCode.value_or(-1), exitCode);
    QCOMPARE(options.files, files);
    const QString out = QString::fromStdString(options.out);
    const QString err = QString::fromStdString(options.err);
    if (exitCode == 0) {
        QVERIFY2(out.startsWith(says), qPrintable(out));
        QVERIFY(err.isEmpty());
    } else if (exitCode == 2) {
        QVERIFY2(err.contains(says), qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
        QVERIFY(err.endsWith(u'\n'));
        QVERIFY(out.isEmpty());
    } else {
        QVERIFY(out.isEmpty() && err.isEmpty());
    }
}

void TestOptions::theProgramAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << u"Usage: veltrix"_s << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"veltrix 2.0\n"_s
                               << QString();
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s, u"Player_01.sav"_s} << 2
                                    << QString() << u"veltrix: unknown option '--bogus'"_s;
}

// The real program, with no display at all: it answers and ends, and opens no window.
void TestOptions::theProgramAnswersWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELTRIX_EDITOR), args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
#ifdef Q_OS_WIN
    // Text written on Windows ends its lines with CR LF.
    stdOut.replace(u"\r\n"_s, u"\n"_s);
    stdErr.replace(u"\r\n"_s, u"\n"_s);
#endif
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
    if (!err.isEmpty())
        QCOMPARE(stdErr.count(u'\n'), 1);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
