// Starting Xvfb on a free display for a test, and ending it with the test, even when the test
// program dies.

#include "XvfbServer.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Waits up to `timeout` for the child to end; true when it has been reaped.
bool reap(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The body runs before the deadline is checked, so even a zero timeout looks at the child
    // once.
    do {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, which counts as ended just like a
        // successful reap.
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace

XvfbServer::~XvfbServer()
{
    stop();
}

QString XvfbServer::program()
{
    return QStandardPaths::findExecutable(u"Xvfb"_s);
}

// Blocks until Xvfb has reported its display, for about 20 seconds at most. Each failure returns
// false with a reason in `error`, which must not be null.
bool XvfbServer::start(QSize screen, const QString &logFile, QString *error)
{
    const QString path = program();
    if (path.isEmpty()) {
        *error = u"Xvfb is not on PATH"_s;
        return false;
    }
    int pipeFds[2];
    // Close-on-exec keeps both ends out of any program started from here; the child lifts it for
    // the write end alone.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = u"no pipe for Xvfb: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A log that cannot be opened does not stop the start: the child then sends its messages to
    // /dev/null.
    const int logFd = ::open(QFile::encodeName(logFile).constData(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    // Everything the child needs is prepared here: after fork it may only call exec.
    const std::string program = QFile::encodeName(path).toStdString();
    const std::string size =
        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    const std::string fd = std::to_string(pipeFds[1]);
    // With -displayfd Xvfb picks a free display itself and writes the number to that descriptor,
    // so no number has to be guessed here.
    std::vector<std::string> args = {program, "-displayfd", fd,    "-screen", "0",
                                     size,    "-nolisten",  "tcp", "-noreset"};
    // These pointers lead into the strings of `args`, which must stay unchanged until the exec.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();

    m_pid = ::fork();
    if (m_pid == 0) {
        // The server goes with the test program, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect would send no signal; the changed parent id
        // reveals that case.
        if (::getppid() != parent)
            ::_exit(127);
        ::fcntl(pipeFds[1], F_SETFD, 0); // the one descriptor Xvfb inherits
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(logFd >= 0 ? logFd : null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (logFd >= 0)
        ::close(logFd);
    if (m_pid < 0) {
        ::close(pipeFds[0]);
        *error = u"cannot start Xvfb: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so only the newline proves it whole: "1" then "2\n" is
    // display 12, not 1.
    while (number.find('\n') == std::string::npos) {
        // Recomputed on each pass, so that all the reads together share one 20-second limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{pipeFds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        char buffer[32];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        // End of file comes when Xvfb exits early or the exec fails, since the parent has closed
        // its own write end.
        if (got <= 0)
            break;
        number.append(buffer, std::size_t(got));
    }
    ::close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
        // Ended first, so that the log read next also holds its last messages.
        stop();
        QFile log(logFile);
        const QString said =
            log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
        *error = u"Xvfb did not report a display number; its log %1 says:\n%2"_s.arg(logFile, said);
        return false;
    }
    m_display = std::stoi(number);
    return true;
}

QString XvfbServer::display() const
{
    return m_display < 0 ? QString() : u":%1"_s.arg(m_display);
}

void XvfbServer::stop()
{
    // Also protects the kill below: a pid of 0 or -1 would signal a whole group of processes.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    if (!reap(m_pid, std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        reap(m_pid, std::chrono::seconds(5));
    }
    // Makes a second call, such as the destructor's, do nothing, and display() return an empty
    // string again.
    m_pid = -1;
    m_display = -1;
}
