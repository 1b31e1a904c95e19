// Opening an existing regular file on POSIX without blocking, and the reasons a refusal gives.

#include "platform/OpenFile.h"

#include "platform/FileErrors.h"
#include "platform/FileStream.h"
#include "platform/RetryInterrupted.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace veltrix {

namespace {

// Why a file cannot be opened, in the words of the message "Cannot open file X: ...".
std::string openReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "no such file";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "it is a folder";
    case EROFS:
        return "it is on a read-only file system";
    case EBUSY:
    case ETXTBSY:
        return "it is in use";
    default: {
        std::string text = std::strerror(error);
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
            text[0] = char(text[0] - 'A' + 'a');
        return text;
    }
    }
}

// Empty for a regular file: the only kind that holds a profile. Anything else could block a
// read for ever (a FIFO without a writer) or never end (a device).
std::string notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a named pipe (FIFO), not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    return "it is not a file";
}

} // namespace

namespace {

int openRegular(const std::string &path, int access, struct stat &info)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer (or for a reader, for
    // writing: then it fails with ENXIO); it is refused below.
    const int flags = access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = retryInterrupted([&] { return ::open(path.c_str(), flags); });
    if (fd < 0) {
        const int error = errno;
        // A socket, or a FIFO opened for writing without a reader: name what it is.
        struct stat st
        {
        };
        // Refused with O_NOFOLLOW: the name is a symbolic link.
        if (error == ELOOP && (access & O_NOFOLLOW) && ::lstat(path.c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode))
            throw FileOpenError(path, kSymbolicLinkReason);
        if (::stat(path.c_str(), &st) == 0 && !notAFile(st.st_mode).empty())
            throw FileOpenError(path, notAFile(st.st_mode));
        throw FileOpenError(path, openReason(error));
    }
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileOpenError(path, openReason(error));
    }
    if (const std::string refused = notAFile(info.st_mode); !refused.empty()) {
        ::close(fd);
        throw FileOpenError(path, refused);
    }
    return fd;
}

} // namespace

int openRegularFileToRead(const std::string &path, struct stat &info)
{
    return openRegular(path, O_RDONLY, info);
}

int openRegularFile(const std::string &path, int access, struct stat &info)
{
    const int fd = openRegular(path, access, info);
    // A regular file never blocks; reads and writes go on as they always have.
    if (const int now = ::fcntl(fd, F_GETFL); now >= 0)
        ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

} // namespace veltrix
