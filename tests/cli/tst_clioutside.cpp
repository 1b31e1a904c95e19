// veltrix-cli facing what others wrote: registry files, Steam's library list and JSON far larger
// than any real one cost it little, and outside text (file names, registry values, pilot
// names) never acts on the terminal it is printed to. The program runs as a user runs it, on
// a terminal (a pseudo-terminal of the test's own) or into a pipe. POSIX only.

#include "TestFiles.h"
#include "cli/LocalText.h"
#include "cli/TerminalText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

struct Spawned
{
    int status = -1;
    QByteArray out; // on a terminal: what the terminal got, standard error too
    QByteArray err;
    long peakKiB = -1;
};

QByteArray drain(int fd)
{
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            bytes.append(chunk, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return bytes;
    }
}

// The program with `arguments` and only the environment given (and the sanitizers' settings),
// its output on a terminal or into pipes; with its peak resident memory, as the system counts it.
Spawned spawn(const QStringList &arguments, const QStringList &environment, bool terminal)
{
    QList<QByteArray> strings{QByteArrayLiteral(VELTRIX_CLI)};
    for (const QString &a : arguments)
        strings << QFile::encodeName(a);
    QList<QByteArray> env;
    for (const QString &e : environment)
        env << QFile::encodeName(e);
    for (const char *keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"})
        if (const char *value = std::getenv(keep))
            env << QByteArray(keep) + '=' + value;
    std::vector<char *> argv, envp;
    for (QByteArray &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (QByteArray &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int master = -1, slave = -1, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (terminal) {
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            return {};
        termios raw{}; // what the program writes, byte for byte: no CR added to LF
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    } else if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = terminal ? slave : outPipe[1];
        const int err = terminal ? slave : errPipe[1];
        ::dup2(out, 1);
        ::dup2(err, 2);
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Spawned got;
    if (terminal) {
        ::close(slave);
        got.out = drain(master); // EIO once the program and its terminal are gone
        ::close(master);
    } else {
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        QByteArray *into[2] = {&got.out, &got.err};
        int open = 2;
        while (open > 0 && ::poll(fds, 2, 30000) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !fds[i].revents)
                    continue;
                char chunk[4096];
                const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
                if (n > 0) {
                    into[i]->append(chunk, n);
                } else if (n == 0 || errno != EINTR) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return {};
    got.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    got.peakKiB = usage.ru_maxrss;
    return got;
}

// A file of `size` bytes, most of them a hole: `head` at the start, `tail` at the end.
void writeSparse(const QString &path, const QByteArray &head, qint64 size, const QByteArray &tail)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(head), head.size());
    QVERIFY(f.resize(size - tail.size()));
    QVERIFY(f.seek(size - tail.size()));
    QCOMPARE(f.write(tail), tail.size());
}

const QByteArray kRegistryHead =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n";
const QByteArray kKeySection =
    "\n[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1700000000\n"
    "\"Install Path\"=\"C:\\\\Games\\\\Halvorn\"\n";

// What the program may take for any input: its own start, a few megabytes of buffers, and
// under the sanitizers their shadow of it.
constexpr long kFewTensOfMiB = 64 * 1024;

} // namespace

class TestCliOutside : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void locateHoldsLittleOfWhatItReads_data();
    void locateHoldsLittleOfWhatItReads();
    void quotedNamesNameTheSameFile_data();
    void quotedNamesNameTheSameFile();
    void outsideTextIsQuotedOnATerminal_data();
    void outsideTextIsQuotedOnATerminal();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
};

void TestCliOutside::init()
{
    m_dir = std::make_unique<QTemporaryDir>(); // each row in a home of its own
    QVERIFY(m_dir->isValid());
    m_home = m_dir->filePath(u"home"_s);
    QVERIFY(QDir().mkpath(m_home));
}

void TestCliOutside::locateHoldsLittleOfWhatItReads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // on standard output or standard error

    QTest::newRow("a system.reg of 1 GB")
        << u"huge registry"_s << 1 << u"/.wine/system.reg: not read: larger than 256 MiB"_s;
    QTest::newRow("a line of 100 MB before the key")
        << u"huge line"_s << 1 << u"Install path \"C:\\Games\\Halvorn\""_s;
    QTest::newRow("%NAME% doubling 40 times")
        << u"doubling"_s << 1 << u"is longer than the 32767 characters Windows allows"_s;
    QTest::newRow("a libraryfolders.vdf of 2 MiB")
        << u"huge library list"_s << 1
        << u"steamapps/libraryfolders.vdf: not read: larger than 1 MiB"_s;
}

void TestCliOutside::locateHoldsLittleOfWhatItReads()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, said);
    const QString registry = m_home + u"/.wine/system.reg"_s;
    if (kind == u"huge registry"_s) {
        writeSparse(registry, kRegistryHead, qint64(1) << 30, kKeySection);
    } else if (kind == u"huge line"_s) {
        writeSparse(registry, kRegistryHead, 100 << 20, kKeySection);
    } else if (kind == u"doubling"_s) {
        QByteArray environment =
            "[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1\n"
            "\"V0\"=\"x\"\n";
        for (int n = 1; n <= 40; ++n)
            environment += "\"V" + QByteArray::number(n) + "\"=str(2):\"%V" +
                           QByteArray::number(n - 1) + "%%V" + QByteArray::number(n - 1) + "%\"\n";
        QVERIFY(QDir().mkpath(QFileInfo(registry).absolutePath()));
        writeFile(registry, kRegistryHead + environment +
                                "\n[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\"
                                "v1.0] 1\n\"Install Path\"=str(2):\"C:\\\\%V40%\"\n");
    } else {
        const QString steam = m_home + u"/.local/share/Steam/steamapps"_s;
        QVERIFY(QDir().mkpath(steam));
        writeFile(steam + u"/libraryfolders.vdf"_s,
                  "\"libraryfolders\"\n{\n" + QByteArray(2 << 20, ' ') + "}\n");
    }
    const Spawned r = spawn({u"locate"_s}, {u"HOME="_s + m_home}, false);
    QCOMPARE(r.status, status);
    QVERIFY2(QString::fromUtf8(r.out + r.err).contains(said), (r.out + r.err).constData());
    QVERIFY2(r.peakKiB < kFewTensOfMiB, qPrintable(u"%1 KiB at the peak"_s.arg(r.peakKiB)));
}

// Each name quoted as ls quotes it for the shell (as ls 9.1 printed these, but where ls starts
// a quote at once with an empty one), and the shell reading the quoted name gets its bytes back.
void TestCliOutside::quotedNamesNameTheSameFile_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("escape inside") << QByteArray("a\033b") << uR"('a'$'\033''b')"_s;
    QTest::newRow("escape alone") << QByteArray("\033") << uR"(''$'\033')"_s;
    QTest::newRow("control first") << QByteArray("\001lead") << uR"(''$'\001''lead')"_s;
    QTest::newRow("line end") << QByteArray("x\ny") << uR"('x'$'\n''y')"_s;
    QTest::newRow("bell, tab, DEL")
        << QByteArray("b\a t\t d\177") << uR"('b'$'\a'' t'$'\t'' d'$'\177')"_s;
    QTest::newRow("blank and control") << QByteArray("sp ace\001") << uR"('sp ace'$'\001')"_s;
    QTest::newRow("C1 character") << QByteArray("c1\xc2\x85") << uR"('c1'$'\302\205')"_s;
    QTest::newRow("bytes that are no UTF-8, one a C1 control")
        << QByteArray("raw\xff\x9b") << uR"('raw'$'\377\233')"_s;
    QTest::newRow("quote and control") << QByteArray("it's\a") << uR"('it'\''s'$'\a')"_s;
    QTest::newRow("beyond ASCII kept") << QByteArray("\xc3\xa9\033") << uR"('é'$'\033')"_s;
}

void TestCliOutside::quotedNamesNameTheSameFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, quoted);
    const std::string_view text(name.constData(), std::size_t(name.size()));
    QVERIFY(cli::holdsControls(text));
    QCOMPARE(QString::fromStdString(cli::shellQuoted(text)), quoted);
    QProcess shell;
    shell.start(u"bash"_s, {u"-c"_s, u"printf %s "_s + quoted});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.readAllStandardOutput(), name);
}

void TestCliOutside::outsideTextIsQuotedOnATerminal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("shown");             // the output holds it
    QTest::addColumn<QByteArray>("absent");            // and not this
    const QByteArray title = "a\033]0;pwned\007b.sav"; // sets an xterm's title
    QTest::newRow("a file name that sets the title, on a terminal")
        << u"show"_s << true << QByteArray(R"(/a'$'\033'']0;pwned'$'\a''b.sav')") << title;
    QTest::newRow("the same in a pipe") << u"show"_s << false << "/" + title << QByteArray();
    QTest::newRow("a line end in a name in a warning, on a terminal")
        << u"missing"_s << true
        << QByteArray(R"(veltrix-cli show: Cannot open file 'x'$'\n''y.sav': no such file)")
        << QByteArray("x\ny");
    QTest::newRow("the same in a pipe")
        << u"missing"_s << false << QByteArray("Cannot open file x\ny.sav: no such file")
        << QByteArray();
    QTest::newRow("a registry value with an escape and a line end, on a terminal")
        << u"locate"_s << true
        << QByteArray(R"(Install path "'C:\Games\'$'\033''[2J'$'\n''Profile folder: C:\evil'")")
        << QByteArray("\033");
    QTest::newRow("C1 controls of a pilot's name, in a pipe too")
        << u"pilot"_s << false << QByteArray(R"(name:     Nova\x81\x9dCalder)")
        << QByteArray("\xc2\x81");
}

void TestCliOutside::outsideTextIsQuotedOnATerminal()
{
    QFETCH(QString, kind);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, absent);
    QStringList arguments;
    QStringList environment{u"HOME="_s + m_home};
    const QString dir = m_dir->path();
    const QString demo = dir + u"/demo"_s;
    QVERIFY(spawn({u"demo"_s, demo}, environment, false).status == 0);
    if (kind == u"show"_s) {
        const QString named = cli::fromLocal(dir.toStdString() + "/a\033]0;pwned\007b.sav");
        QVERIFY(QFile::copy(demo + u"/Player_01.sav"_s,
                            QFile::decodeName(cli::toLocal(named).c_str())));
        arguments = {u"show"_s, named};
    } else if (kind == u"missing"_s) {
        arguments = {u"show"_s, u"x\ny.sav"_s};
    } else if (kind == u"locate"_s) {
        QVERIFY(QDir().mkpath(m_home + u"/.wine"_s));
        writeFile(
            m_home + u"/.wine/system.reg"_s,
            kRegistryHead +
                "[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1\n"
                "\"Install Path\"=\"C:\\\\Games\\\\\\033[2J\\nProfile folder: C:\\\\evil\"\n");
        arguments = {u"locate"_s};
    } else {
        QByteArray bytes = readFile(demo + u"/Player_01.sav"_s);
        bytes.replace(4, 13,
                      QByteArray("Nova\x81\x9d"
                                 "Calder",
                                 12) +
                          '\0');
        writeFile(dir + u"/c1.sav"_s, bytes);
        arguments = {u"show"_s, dir + u"/c1.sav"_s};
    }
    const Spawned r = spawn(arguments, environment, terminal);
    const QByteArray all = r.out + r.err;
    QVERIFY2(all.contains(shown), all.constData());
    if (!absent.isEmpty())
        QVERIFY2(!all.contains(absent), all.constData());
}

QTEST_GUILESS_MAIN(TestCliOutside)
#include "tst_clioutside.moc"
