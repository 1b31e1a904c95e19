#pragma once

// Runs a piece of a test as a user without root's rights, for the cases where root would get
// past a permission the test is about (a folder that takes no new file, a file nobody may
// read). Under root (as in CI) the piece runs in a child process as the user "nobody"; under
// any other user it runs in a child process as that user. POSIX only.

#include <QFile>
#include <QString>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testfiles {

struct Unprivileged
{
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    QString why; // empty when the user can be had; else why not, for QSKIP

    Unprivileged()
    {
        if (::geteuid() != 0)
            return;
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || nobody->pw_uid == 0) {
            why = QStringLiteral("running as root, and there is no user \"nobody\" to run as");
            return;
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }

    [[nodiscard]] bool available() const { return why.isEmpty(); }

    // Gives `path` to the user, so that it may work there (as root only; a no-op otherwise).
    void own(const QString &path) const
    {
        if (::geteuid() == 0) [[maybe_unused]]
            const int done = ::chown(QFile::encodeName(path).constData(), uid, gid);
    }

    // Runs `piece` in a child process as the user and returns what it returned, or nothing
    // when the child could not become the user or did not end normally.
    [[nodiscard]] std::optional<std::string> run(const std::function<std::string()> &piece) const
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return std::nullopt;
        const pid_t child = ::fork();
        if (child < 0)
            return std::nullopt;
        if (child == 0) {
            ::close(pipeFds[0]);
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(3);
            const std::string answer = piece();
            for (std::size_t done = 0; done < answer.size();) {
                const ssize_t put = ::write(pipeFds[1], answer.data() + done, answer.size() - done);
                if (put <= 0)
                    ::_exit(4);
                done += std::size_t(put);
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string answer;
        char buffer[512];
        for (;;) {
            const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            answer.append(buffer, std::size_t(got));
        }
        ::close(pipeFds[0]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return answer;
    }
};

} // namespace testfiles
