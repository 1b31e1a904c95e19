// The window program's command line: options like any Linux program's, files after them, and
// the file names kept byte for byte on their way to the core.

#include "app/CommandLine.h"
#include "app/StartOptions.h"
#include "toolkit/FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(StartHost)

class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void readsOptionsAndFiles_data();
    void readsOptionsAndFiles();
    void helpSpeaksTheHostsWords_data();
    void helpSpeaksTheHostsWords();
    void qtGetsOnlyItsOwnOptions_data();
    void qtGetsOnlyItsOwnOptions();
    void relativeNamesJoinTheStartFolderAsBytes_data();
    void relativeNamesJoinTheStartFolderAsBytes();
    void droppedFilesKeepTheirBytes_data();
    void droppedFilesKeepTheirBytes();
    void chosenFilesKeepTheirBytes_data();
    void chosenFilesKeepTheirBytes();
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

void TestOptions::helpSpeaksTheHostsWords_data()
{
    QTest::addColumn<StartHost>("host");
    QTest::addColumn<Args>("args");
    QTest::addColumn<int>("exitCode"); // -1: the editor starts
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("unsaid");
    const QStringList posix{u"WINEPREFIX"_s, u"~/.wine"_s, u"Proton"_s, u"-display NAME"_s};
    const QStringList windows{u"Windows registry"_s, u"/?"_s};
    QTest::newRow("POSIX --help") << StartHost::Posix << Args{"--help"} << 0 << posix << windows;
    QTest::newRow("Windows --help")
        << StartHost::Windows << Args{"--help"} << 0 << windows << posix;
    QTest::newRow("Windows /?") << StartHost::Windows << Args{"/?"} << 0 << windows << posix;
    QTest::newRow("Windows -? after a file")
        << StartHost::Windows << Args{"a.sav", "-?"} << 0 << windows << posix;
    QTest::newRow("POSIX /? is a file")
        << StartHost::Posix << Args{"/?"} << -1 << QStringList() << QStringList();
    QTest::newRow("Windows /? after -- is a file")
        << StartHost::Windows << Args{"--", "/?"} << -1 << QStringList() << QStringList();
}

// Each system's help names where that system's editor looks for the game, and only the
// options there are.
void TestOptions::helpSpeaksTheHostsWords()
{
    QFETCH(StartHost, host);
    QFETCH(Args, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QStringList, unsaid);
    const StartOptions options = parseStartOptions(args, "2.0", host);
    QCOMPARE(options.exitCode.value_or(-1), exitCode);
    if (exitCode == -1) {
        QCOMPARE(options.files, Args{args.back()});
        return;
    }
    const QString help = QString::fromStdString(options.out);
    QVERIFY2(help.startsWith(u"Usage: veltrix"_s), qPrintable(help));
    for (const QString &words : said)
        QVERIFY2(help.contains(words), qPrintable(words));
    for (const QString &words : unsaid)
        QVERIFY2(!help.contains(words), qPrintable(words));
}

void TestOptions::qtGetsOnlyItsOwnOptions_data()
{
    QTest::addColumn<Args>("args");
    QTest::addColumn<Args>("qt");
    QTest::addColumn<Args>("files");
    QTest::newRow("-- -reverse") << Args{"--", "-reverse"} << Args{} << Args{"-reverse"};
    QTest::newRow("-platform offscreen file")
        << Args{"-platform", "offscreen", "file"} << Args{"-platform", "offscreen"} << Args{"file"};
    QTest::newRow("file -- -style x")
        << Args{"file", "--", "-style", "x"} << Args{} << Args{"file", "-style", "x"};
    QTest::newRow("Qt's options among files, before --")
        << Args{"a.sav", "-reverse", "--style", "fusion", "b.sav", "--", "-platform", "c.sav"}
        << Args{"-reverse", "--style", "fusion"} << Args{"a.sav", "b.sav", "-platform", "c.sav"};
    QTest::newRow("-- twice") << Args{"--", "a.sav", "--", "-reverse"} << Args{}
                              << Args{"a.sav", "--", "-reverse"};
    QTest::newRow("a name with byte 0xFF")
        << Args{"-reverse", "Pil\xFFots/Player_01.sav", "--", "\xFF-\xC3\xA9"} << Args{"-reverse"}
        << Args{"Pil\xFFots/Player_01.sav", "\xFF-\xC3\xA9"};
    // Qt would read the next argument as the value, whatever it looks like.
    QTest::newRow("a value that looks like --")
        << Args{"-qwindowtitle", "--", "a.sav"} << Args{"-qwindowtitle", "--"} << Args{"a.sav"};
    QTest::newRow("an option without its value, last")
        << Args{"a.sav", "-style"} << Args{"-style"} << Args{"a.sav"};
}

// Qt takes its options wherever it finds them in its argv and would take a file named
// "-reverse" after "--" for one: its argv holds the program's name and its options alone.
void TestOptions::qtGetsOnlyItsOwnOptions()
{
    QFETCH(Args, args);
    QFETCH(Args, qt);
    QFETCH(Args, files);
    const StartOptions options = parseStartOptions(args, "2.0");
    QVERIFY(!options.exitCode);
    QCOMPARE(options.files, files);
    QCOMPARE(options.qtOptions, qt);

    veltrix::QtCommandLine commandLine("/usr/bin/veltrix", options.qtOptions);
    Args given;
    for (int i = 0; i < commandLine.argc(); ++i)
        given.emplace_back(commandLine.argv()[i]);
    Args expected{"/usr/bin/veltrix"};
    expected.insert(expected.end(), qt.begin(), qt.end());
    QCOMPARE(given, expected);
    QCOMPARE(commandLine.argv()[commandLine.argc()], nullptr);
}

void TestOptions::relativeNamesJoinTheStartFolderAsBytes_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("inFolder"); // the expected path after the current folder
    QTest::newRow("a name") << "Player_01.sav"_ba
                            << "Player_01.sav"_ba;
    QTest::newRow("a name that starts with -") << "-reverse"_ba
                                               << "-reverse"_ba;
    QTest::newRow("through . and ..") << "./sub/../Player_01.sav"_ba
                                      << "Player_01.sav"_ba;
#ifndef Q_OS_WIN
    QTest::newRow("a name with byte 0xFF") << "x\xFF\xFE.sav"_ba
                                           << "x\xFF\xFE.sav"_ba;
#endif
}

// From a folder whose name is not UTF-8 (on Windows, not ASCII): its bytes and the name's end
// up in the path as they are.
void TestOptions::relativeNamesJoinTheStartFolderAsBytes()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, inFolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
#ifdef Q_OS_WIN
    const QString folder = QDir(dir.path()).filePath(u"Pil\u00F6ts"_s);
    QVERIFY(QDir().mkdir(folder));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(folder));
    const QByteArray expected =
        QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()).toUtf8() + '\\' + inFolder;
#else
    const QByteArray folder =
        QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) + "/Pil\xFFots";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    // Qt cannot name this folder to remove it.
    const auto back = qScopeGuard([&before, &folder] {
        QDir::setCurrent(before);
        ::rmdir(folder.constData());
    });
    QVERIFY(::chdir(folder.constData()) == 0);
    const QByteArray expected = folder + '/' + inFolder;
#endif
    const std::string absolute = veltrix::absolutePath(given.toStdString());
    QCOMPARE(QByteArray::fromStdString(absolute), expected);

    const std::string already = veltrix::absolutePath(expected.toStdString());
    QCOMPARE(QByteArray::fromStdString(already), expected);
}

void TestOptions::droppedFilesKeepTheirBytes_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("path");
#ifdef Q_OS_WIN
    QTest::newRow("a drive") << QUrl(u"file:///C:/Games/Pil%C3%B6t/Player_01.sav"_s)
                             << "C:\\Games\\Pil\xC3\xB6t\\Player_01.sav"_ba;
#else
    QTest::newRow("UTF-8, escaped")
        << QUrl(u"file:///tmp/Pil%C3%B6t/Player_01.sav"_s) << "/tmp/Pil\xC3\xB6t/Player_01.sav"_ba;
    QTest::newRow("UTF-8, as it is")
        << QUrl(u"file:///tmp/Pil\u00F6t/Player_01.sav"_s) << "/tmp/Pil\xC3\xB6t/Player_01.sav"_ba;
    QTest::newRow("byte 0xFF") << QUrl(u"file:///tmp/Pil%FFots/Player_01.sav"_s)
                               << "/tmp/Pil\xFFots/Player_01.sav"_ba;
    QTest::newRow("escaped % and space")
        << QUrl(u"file:///tmp/50%25%20off/a%FE.sav"_s) << "/tmp/50% off/a\xFE.sav"_ba;
    QTest::newRow("a host") << QUrl(u"file://server/share/a%FF.sav"_s)
                            << "//server/share/a\xFF.sav"_ba;
#endif
}

void TestOptions::droppedFilesKeepTheirBytes()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, path);
    QVERIFY(url.isValid() && url.isLocalFile());
    QCOMPARE(QByteArray::fromStdString(toolkit::nativePath(url)), path);
}

void TestOptions::chosenFilesKeepTheirBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("path");
#ifdef Q_OS_WIN
    // Qt's own spelling of a name: the messages about the file show the system's.
    QTest::newRow("Qt's separators")
        << u"C:/x/Pil\u00F6t/Player_77.sav"_s << "C:\\x\\Pil\xC3\xB6t\\Player_77.sav"_ba;
    QTest::newRow("mixed") << u"C:\\x/Player_77.sav"_s << "C:\\x\\Player_77.sav"_ba;
#else
    QSKIP("Qt's separators are the system's");
#endif
}

void TestOptions::chosenFilesKeepTheirBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, path);
    QCOMPARE(QByteArray::fromStdString(toolkit::nativePath(name)), path);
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
#ifdef Q_OS_WIN
    QTest::newRow("/?") << QStringList{u"/?"_s} << 0 << u"Usage: veltrix"_s << QString();
#endif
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
    // The help of the system it runs on.
    QVERIFY2(!stdOut.contains(kThisStartHost == StartHost::Windows ? u"WINEPREFIX"_s
                                                                   : u"Windows registry"_s),
             qPrintable(stdOut));
    if (!err.isEmpty())
        QCOMPARE(stdErr.count(u'\n'), 1);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
