// The profile lock on POSIX: flock on the file, retried until the wait runs out.

#include "platform/FileLock.h"

#include "platform/FileErrors.h"
#include "platform/LockWait.h"
#include "platform/OpenFile.h"
#include "platform/RetryInterrupted.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace veltrix {

// flock, not fcntl: a record lock is gone as soon as the process closes any descriptor of the
// file, and a save opens and closes the profile several times while it holds the lock.
FileLock::FileLock(const std::string &path, std::chrono::milliseconds wait)
{
    struct stat st
    {
    };
    const int fd = openRegularFile(path, O_RDONLY, st);
    try {
        waitForLock(path, wait, [&] {
            if (retryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0)
                return true;
            const int error = errno;
            if (error != EWOULDBLOCK)
                throw FileIoError("Cannot lock file " + path + ": " + std::strerror(error));
            return false;
        });
    } catch (...) {
        ::close(fd);
        throw;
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
