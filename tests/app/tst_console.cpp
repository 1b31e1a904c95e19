// What both programs print reaches a Windows console as the characters they mean, at any of its
// code pages, read back from the console's screen; a pipe still gets the UTF-8 bytes.

#include "platform/ConsoleOut.h"
#include "profile/ProfileLayout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string_view>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

// The pilot and the folder of a player whose names are not ASCII (all of it in Windows-1252).
const QString kPilot = u"J\u00f6rg \u00c6r\u00f8"_s;
const QByteArray kPilot1252 = "J\xF6rg \xC6r\xF8";

constexpr SHORT kWidth = 200; // wider than any line printed here
constexpr SHORT kHeight = 300;

class Handle
{
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~Handle()
    {
        if (valid())
            ::CloseHandle(m_h);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    [[nodiscard]] bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    [[nodiscard]] HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

// A fresh screen of the test's console, shown, which children may inherit.
HANDLE newScreen()
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                      CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return screen;
    ::SetConsoleScreenBufferSize(screen, COORD{kWidth, kHeight});
    ::SetConsoleActiveScreenBuffer(screen);
    return screen;
}

// The screen's lines up to its cursor, without the blanks that fill them.
QStringList screenLines(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info))
        return {u"(no screen buffer information)"_s};
    QStringList lines;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring row(std::size_t(info.dwSize.X), L' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, row.data(), DWORD(row.size()), COORD{0, y}, &read);
        row.resize(read);
        QString line = QString::fromStdWString(row);
        while (line.endsWith(u' '))
            line.chop(1);
        lines << line;
    }
    return lines;
}

QString quoted(const QString &arg)
{
    return u'"' + arg + u'"';
}

struct Ended
{
    int status = -1;
    QString error;
};

// Runs `program` on the test's console (its standard output and error `out`; none at all, so
// that it has to find the console itself, when `out` is null) and waits for its end.
Ended runOn(HANDLE out, const QString &program, const QStringList &args)
{
    QString commandLine = quoted(QDir::toNativeSeparators(program));
    for (const QString &arg : args)
        commandLine += u' ' + quoted(arg);
    std::wstring line = commandLine.toStdWString();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nullptr;
    start.hStdOutput = out;
    start.hStdError = out;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                          &process))
        return {-1, u"cannot start %1: error %2"_s.arg(commandLine).arg(::GetLastError())};
    const Handle thread(process.hThread);
    const Handle running(process.hProcess);
    if (::WaitForSingleObject(running.get(), 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(running.get(), 99);
        return {-1, commandLine + u" did not end"_s};
    }
    DWORD status = 0;
    ::GetExitCodeProcess(running.get(), &status);
    return {int(status), {}};
}

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void consoleShowsTheCharacters_data();
    void consoleShowsTheCharacters();
    void aPipeGetsUtf8();
    void aCharacterCutBetweenWritesStaysWhole_data();
    void aCharacterCutBetweenWritesStaysWhole();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_profile;
};

void TestConsole::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A console of the test's own, whatever Wine or Windows gave it.
    ::FreeConsole();
    QVERIFY(::AllocConsole());
    m_folder = QDir::toNativeSeparators(m_dir.filePath(u"Spiele/Halv\u00f6rn"_s));
    m_profile = m_folder + u"\\Player_01.sav"_s;
    QProcess demo;
    demo.start(QStringLiteral(VELTRIX_CLI), {u"demo"_s, m_folder});
    QVERIFY(demo.waitForFinished(60000));
    QCOMPARE(demo.exitCode(), 0);
    // The editors do not change a pilot's name: the game's own bytes.
    QFile profile(m_profile);
    QVERIFY(profile.open(QIODevice::ReadWrite));
    QByteArray bytes = profile.readAll();
    bytes[veltrix::layout::kNameLength] = char(kPilot1252.size());
    bytes.replace(qsizetype(veltrix::layout::kNameFirst), 19,
                  kPilot1252 + QByteArray(19 - kPilot1252.size(), '\0'));
    QVERIFY(profile.seek(0));
    QCOMPARE(profile.write(bytes), bytes.size());
}

void TestConsole::consoleShowsTheCharacters_data()
{
    QTest::addColumn<UINT>("codePage");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("findsTheConsole"); // started without standard handles
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shown"); // the screen's lines that start with these
    const QString cli = QStringLiteral(VELTRIX_CLI);
    const QString editor = QStringLiteral(VELTRIX_EDITOR);
    const QString missing = u"%1\\Player_77.sav"_s;
    for (const UINT cp : {437u, 850u, 65001u}) {
        const QByteArray at = " at " + QByteArray::number(cp);
        QTest::newRow("veltrix-cli show" + at)
            << cp << cli << false << QStringList{u"show"_s, u"%profile"_s} << 0
            << QStringList{u"%profile"_s, u"  name:     "_s + kPilot};
        QTest::newRow("veltrix-cli show, a missing file" + at)
            << cp << cli << false << QStringList{u"show"_s, missing} << 1
            << QStringList{u"veltrix-cli show: Cannot open file "_s + missing};
        QTest::newRow("veltrix --help" + at)
            << cp << editor << true << QStringList{u"--help"_s} << 0
            << QStringList{u"Usage: veltrix"_s, u"profile folder, found through the game's "
                                                u"registry entry, which its installer wrote in"_s};
        QTest::newRow("veltrix with a wrong option" + at)
            << cp << editor << true << QStringList{u"--"_s + kPilot} << 2
            << QStringList{u"veltrix: unknown option '--"_s + kPilot + u'\''};
    }
    QTest::newRow("veltrix --version, handed the console")
        << 850u << editor << false << QStringList{u"--version"_s} << 0
        << QStringList{u"veltrix 2.0"_s};
}

void TestConsole::consoleShowsTheCharacters()
{
    QFETCH(UINT, codePage);
    QFETCH(QString, program);
    QFETCH(bool, findsTheConsole);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, shown);
    const auto filled = [this](QStringList texts) {
        texts.replaceInStrings(u"%profile"_s, m_profile);
        texts.replaceInStrings(u"%1"_s, m_folder);
        return texts;
    };
    args = filled(args);
    shown = filled(shown);

    QVERIFY(::SetConsoleOutputCP(codePage));
    const Handle screen(newScreen());
    QVERIFY(screen.valid());
    const Ended ended = runOn(findsTheConsole ? nullptr : screen.get(), program, args);
    QVERIFY2(ended.error.isEmpty(), qPrintable(ended.error));
    const QStringList lines = screenLines(screen.get());
    const QString seen = lines.join(u'\n');
    QCOMPARE(ended.status, status);
    qsizetype from = 0;
    for (const QString &start : shown) {
        // in this order, each at the start of a line
        while (from < lines.size() && !lines[from].startsWith(start))
            ++from;
        QVERIFY2(from < lines.size(),
                 qPrintable(u"No line starts with \"%1\" on the screen:\n%2"_s.arg(start, seen)));
    }
}

void TestConsole::aPipeGetsUtf8()
{
    QProcess show;
    show.start(QStringLiteral(VELTRIX_CLI), {u"show"_s, m_profile});
    QVERIFY(show.waitForFinished(60000));
    QCOMPARE(show.exitCode(), 0);
    const QByteArray out = show.readAllStandardOutput();
    QVERIFY2(out.startsWith(m_profile.toUtf8() + "\r\n  name:     " + kPilot.toUtf8() + "\r\n"),
             out.constData());
}

void TestConsole::aCharacterCutBetweenWritesStaysWhole_data()
{
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << QByteArrayList{kPilot.toUtf8()} << kPilot;
    QTest::newRow("byte by byte") << [] {
        QByteArrayList bytes;
        for (const char b : kPilot.toUtf8())
            bytes << QByteArray(1, b);
        return bytes;
    }() << kPilot;
    QTest::newRow("cut in 3 and 4 bytes")
        << QByteArrayList{"\xE2\x82", "\xAC \xF0\x9F", "\x98", "\x80!"} << u"\u20ac \U0001F600!"_s;
    // More than the console is given at once, with a character across the pieces' border.
    const QString many = u"a"_s + QString(5000, QChar(0x00f6)) + u'z';
    QTest::newRow("a long text") << QByteArrayList{many.toUtf8()} << many;
}

// The text arrives in any pieces: the console gets the characters they make together.
void TestConsole::aCharacterCutBetweenWritesStaysWhole()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(QString, shown);
    QVERIFY(::SetConsoleOutputCP(437));
    HANDLE screen = newScreen();
    QVERIFY(screen != INVALID_HANDLE_VALUE);
    // The stream owns the handle from here on.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(screen), _O_TEXT);
    QVERIFY(fd >= 0);
    std::FILE *stream = _fdopen(fd, "w");
    QVERIFY(stream);
    for (const QByteArray &bytes : writes)
        veltrix::writeText(stream, std::string_view(bytes.constData(), bytes.size()));
    QVERIFY(!std::ferror(stream));
    const QString seen = screenLines(screen).join(QString());
    std::fclose(stream);
    QCOMPARE(seen, shown);
}

QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
