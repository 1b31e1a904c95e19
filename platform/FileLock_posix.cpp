// The profile lock on POSIX: flock on the file, retried until the wait runs out.

#include "platform/FileLock.h"

#include "platform/FileErrors.h"
#include "platform/OpenFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace veltrix {

namespace {

constexpr std::chrono::milliseconds kRetryPause(10);

} // namespace

// flock, not fcntl: a record lock is gone as soon as the process closes any descriptor of the
// file, and a save opens and closes the profile several times while it holds the lock.
FileLock::FileLock(const std::string &path, std::chrono::milliseconds wait)
{
    struct stat st
    {
    };
    const int fd = openRegularFile(path, O_RDONLY, st);
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            ::close(fd);
            throw FileIoError("Cannot lock file " + path + ": " + std::strerror(error));
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= giveUp) {
            ::close(fd);
            throw FileIoError(path + " is being saved by another program");
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kRetryPause, giveUp - now));
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    // Let go explicitly: a child forked meanwhile shares the descriptor, and with it the lock.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

} // namespace veltrix
