// The real editor under an X server of the test's own, started with file names that Qt would
// take for its own options or decode: "-reverse" after "--", and paths through a folder whose
// name holds byte 0xFF. Each must open with no message, and a rank step and Save must land in
// that very file. The editor is started with fork and exec: QProcess would pass its arguments
// and folder as UTF-8 text, and a byte that is not UTF-8 cannot be said that way.

#include "ScreenTools.h"
#include "XvfbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace e2e;

namespace {

const QString kOutput = QStringLiteral(VELTRIX_E2E_OUTPUT);

constexpr int kRankAt = 49;

// 161 bytes: the pilot's name at 4 to 22, rank 3 (it can step up) at 49.
QByteArray profileBytes()
{
    return kestrelProfile(161);
}

// Files by their bytes: Qt's file classes would read the names as UTF-8.
bool writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray readBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

bool exists(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0;
}

// For messages: the bytes that are not printable ASCII as \xNN.
QString shown(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        if (c >= 0x20 && c < 0x7F)
            text += QLatin1Char(c);
        else
            text += u"\\x%1"_s.arg(uint(quint8(c)), 2, 16, QChar(u'0'));
    }
    return text;
}

// The editor, started in `folder` with `args` and `environment` as bytes; killed and reaped
// with this object, and with the test program however that ends.
class Editor
{
public:
    Editor() = default;
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;
    ~Editor()
    {
        if (m_pid > 0 && running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool start(const QByteArray &folder, const QByteArrayList &args,
               const QByteArrayList &environment, const QByteArray &log)
    {
        // Everything the child needs is made before fork: after it, only plain system calls.
        std::vector<QByteArray> owned{QByteArray(VELTRIX_EDITOR)};
        owned.insert(owned.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (QByteArray &arg : owned)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        QByteArrayList ownedEnv = environment;
        std::vector<char *> envp;
        for (QByteArray &entry : ownedEnv)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0)
            return false;
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            if (::chdir(folder.constData()) != 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
                ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out);
        return m_pid > 0;
    }

    [[nodiscard]] pid_t pid() const { return m_pid; }

    bool running()
    {
        if (m_exited)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_status = status;
        }
        return !m_exited;
    }

    [[nodiscard]] QString state()
    {
        if (running())
            return u"running"_s;
        return WIFEXITED(m_status) ? u"ended with %1"_s.arg(WEXITSTATUS(m_status))
                                   : u"killed by signal %1"_s.arg(WTERMSIG(m_status));
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = 0;
};

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesReachTheFileSystemAsGiven_data();
    void namesReachTheFileSystemAsGiven();

private:
    void findOnlyTheEditorWindow();
    void waitForEditorPanel();
    void clickAt(QPoint inWindow);
    [[nodiscard]] QStringList windowsOfTheEditor();

    QByteArray m_root; // the fixture's folder, as bytes
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Editor> m_editor;
    QRect m_window;
};

void TestCommandLine::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(VELTRIX_EDITOR)), "the editor is not built");
}

// A home folder, a private runtime folder and a Wine prefix that does not exist, so that
// nothing outside the fixture is read.
void TestCommandLine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dir->setAutoRemove(false); // it will hold a name Qt cannot spell; see cleanup
    m_root = QFile::encodeName(m_dir->path());
    QVERIFY(QDir().mkpath(m_dir->filePath(u"home"_s)));
    const QString runtime = m_dir->filePath(u"runtime"_s);
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_window = QRect();
    QVERIFY(xdotool({u"mousemove"_s, u"4"_s, u"4"_s}).ok);
}

void TestCommandLine::cleanup()
{
    if (QTest::currentTestFailed() && !m_root.isEmpty())
        qInfo("The editor's output:\n%s", readBytes(m_root + "/editor.log").constData());
    m_editor.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_root.toStdString(), ec); // a path of bytes here
    m_dir.reset();
    m_root.clear();
}

// The visible windows of the editor's process, as "id name" lines.
QStringList TestCommandLine::windowsOfTheEditor()
{
    const CommandResult found = xdotool({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                                         QString::number(m_editor->pid())});
    QStringList windows;
    if (!found.ok || found.output.isEmpty())
        return windows;
    for (const QString &id : found.output.split(u'\n'))
        windows << id + u' ' + xdotool({u"getwindowname"_s, id}).output;
    return windows;
}

// The first window of the editor must be its own: a failed load shows its message box first.
void TestCommandLine::findOnlyTheEditorWindow()
{
    QStringList windows;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000 && m_editor->running()) {
        windows = windowsOfTheEditor();
        if (!windows.isEmpty())
            break;
        QTest::qWait(20);
    }
    QVERIFY2(windows.size() == 1 && windows.first().endsWith(u" Veltrix 2.0"_s),
             qPrintable(u"not the editor's window alone (%1): %2"_s.arg(m_editor->state(),
                                                                        windows.join(u"; "_s))));
    m_window = windowGeometry(windows.first().section(u' ', 0, 0));
    // A message box has the application's title too.
    QVERIFY2(m_window.size() == QSize(400, 300),
             qPrintable(u"the editor's first window is %1 x %2, not its 400 x 300 one: a "
                        u"message came first"_s.arg(m_window.width())
                            .arg(m_window.height())));
}

void TestCommandLine::waitForEditorPanel()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000 && m_editor->running()) {
        if (showsEditorPanel(grabScreen(m_window)))
            return;
        QTest::qWait(20);
    }
    QFAIL(qPrintable(u"no editor panel within 10 s (%1); the editor's windows: %2"_s.arg(
        m_editor->state(), windowsOfTheEditor().join(u"; "_s))));
}

void TestCommandLine::clickAt(QPoint inWindow)
{
    const QPoint at = m_window.topLeft() + inWindow;
    QVERIFY(xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())}).ok);
    QVERIFY(xdotool({u"click"_s, u"1"_s}).ok);
}

void TestCommandLine::namesReachTheFileSystemAsGiven_data()
{
    QTest::addColumn<QByteArray>("folder"); // under the fixture, where the profile lies
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("args"); // "{path}": the profile's absolute path
    QTest::newRow("-- -reverse, in the start folder")
        << QByteArray() << "-reverse"_ba << QByteArrayList{"--", "-reverse"};
    QTest::newRow("absolute, through a folder named with byte 0xFF")
        << "Pil\xFFots"_ba
        << "Player_01.sav"_ba << QByteArrayList{"{path}"};
    QTest::newRow("relative, through a folder named with byte 0xFF")
        << "Pil\xFFots"_ba
        << "Player_01.sav"_ba << QByteArrayList{"Pil\xFFots/Player_01.sav"};
}

// Started in the fixture's folder. The editor comes up with no message, so it opened the
// file; one rank step and Save change the file's rank byte alone and keep the old file as the
// backup beside it. Had Qt taken "-reverse", there would be no file to open.
void TestCommandLine::namesReachTheFileSystemAsGiven()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, args);
    const QByteArray where = folder.isEmpty() ? m_root : m_root + '/' + folder;
    if (!folder.isEmpty())
        QVERIFY(::mkdir(where.constData(), 0700) == 0);
    const QByteArray path = where + '/' + name;
    const QByteArray before = profileBytes();
    QVERIFY(writeBytes(path, before));
    for (QByteArray &arg : args)
        arg.replace("{path}", path);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_dir->filePath(u"home"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, m_dir->filePath(u"runtime"_s));
    env.insert(u"WINEPREFIX"_s, m_dir->filePath(u"no-prefix"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    for (const QString &unset :
         {u"WAYLAND_DISPLAY"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s,
          u"QT_QPA_PLATFORMTHEME"_s, u"QT_SCALE_FACTOR"_s, u"QT_SCREEN_SCALE_FACTORS"_s,
          u"QT_ENABLE_HIGHDPI_SCALING"_s})
        env.remove(unset);
    QByteArrayList environment;
    for (const QString &entry : env.toStringList())
        environment << QFile::encodeName(entry);

    m_editor = std::make_unique<Editor>();
    QVERIFY(m_editor->start(m_root, args, environment, m_root + "/editor.log"));
    STEP(findOnlyTheEditorWindow());
    STEP(waitForEditorPanel());
    const QStringList windows = windowsOfTheEditor();
    QVERIFY2(windows.size() == 1, qPrintable(windows.join(u"; "_s)));

    STEP(clickAt(kSpdBtnRankR.center()));
    QTest::qWait(150);
    STEP(clickAt(kBitBtnSave.center()));
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray backup = where + '/' + (dot < 0 ? name : name.left(dot)) + ".prv";
    QTRY_VERIFY2_WITH_TIMEOUT(
        readBytes(path) != before && exists(backup),
        qPrintable(
            u"Save did not change %1 and keep %2 within 10 s; the editor's windows: %3"_s.arg(
                shown(path), shown(backup), windowsOfTheEditor().join(u"; "_s))),
        10000);
    QByteArray expected = before;
    expected[kRankAt] = char(before[kRankAt] + 1);
    QCOMPARE(readBytes(path), expected);
    QCOMPARE(readBytes(backup), before);
    QVERIFY(m_editor->running());
}

int main(int argc, char *argv[])
{
    TestSession session;
    if (const int status = session.start(kOutput + u"/xvfb-commandline.log"_s))
        return status;

    QGuiApplication app(argc, argv);
    TestCommandLine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commandline.moc"
