#include "platform/FileCopy.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrix {

namespace {

constexpr int kTemporaryAttempts = 100;

CopyResult failure(const std::string &source, const std::string &target, const std::string &why)
{
    return {false, "Cannot copy " + source + " to " + target + ": " + why, false};
}

std::string systemReason(int error)
{
    return std::strerror(error);
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    // Closes now and reports the system's verdict; the descriptor is gone either way.
    [[nodiscard]] int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd;
};

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int openRetrying(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 or the errno of the first failure.
int copyBytes(int from, int to)
{
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, std::size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (put == 0)
                return EIO;
            done += put;
        }
    }
}

// A new file beside `target` with a short name of fixed length, so that it fits wherever the
// target's name does (a name may have 255 bytes): hidden, and no profile pattern matches it,
// should a crash leave it behind.
int createTemporary(const std::string &target, std::string &path)
{
    static unsigned counter = 0;
    std::minstd_rand random(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid() ^ ++counter));
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string tail;
        for (int i = 0; i < 8; ++i)
            tail += kLetters[random() % (sizeof(kLetters) - 1)];
        path = folder + "/.veltrix-" + tail + ".tmp";
        // Owner-only until the copy is complete; then it gets the source's permissions.
        const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// What the copy keeps of the source besides its bytes: the permission bits and the times, as
// the system's own copy does. A read-only source still gives a copy its owner can write, or
// the next Save could not replace its backup, nor Save As write into its copy.
int keepAttributes(int fd, const struct stat &source)
{
    if (::fchmod(fd, (source.st_mode & 07777) | S_IWUSR) != 0)
        return errno;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

// The fallback for a folder that cannot take a new file: the bytes go into the existing
// target itself. Not atomic: a failure after the first byte may leave it damaged.
CopyResult copyInPlace(int from, const struct stat &sourceInfo, const std::string &source,
                       const std::string &target)
{
    Descriptor to(openRetrying(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (to.get() < 0)
        return failure(source, target, systemReason(errno));
    struct stat now
    {
    };
    if (::fstat(to.get(), &now) != 0 || !S_ISREG(now.st_mode))
        return failure(source, target, target + " is not a file");
    const auto damaged = [&](int error) {
        return failure(source, target, systemReason(error) + "; " + target + " may be damaged");
    };
    if (::lseek(from, 0, SEEK_SET) != 0)
        return failure(source, target, systemReason(errno));
    if (int error = copyBytes(from, to.get()))
        return damaged(error);
    if (::ftruncate(to.get(), sourceInfo.st_size) != 0)
        return damaged(errno);
    // The owner of the folder may not own the file: the bytes matter, the rest is best effort.
    [[maybe_unused]] const int kept = keepAttributes(to.get(), sourceInfo);
    if (::fsync(to.get()) != 0)
        return damaged(errno);
    if (int error = to.close())
        return damaged(error);
    return {true, {}, false};
}

void syncFolder(const std::string &folder)
{
    const Descriptor fd(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get()); // best effort: the copy itself is complete already
}

} // namespace

CopyResult copyFile(const std::string &source, const std::string &target)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    Descriptor from(openRetrying(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (from.get() < 0)
        return failure(source, target, systemReason(errno));
    struct stat sourceInfo
    {
    };
    if (::fstat(from.get(), &sourceInfo) != 0)
        return failure(source, target, systemReason(errno));
    if (!S_ISREG(sourceInfo.st_mode))
        return failure(source, target, source + " is not a file");
    const int flags = ::fcntl(from.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(from.get(), F_SETFL, flags & ~O_NONBLOCK);

    struct stat targetInfo
    {
    };
    const bool targetExists = ::stat(target.c_str(), &targetInfo) == 0;
    if (!targetExists && errno != ENOENT)
        return failure(source, target, systemReason(errno));
    if (targetExists) {
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
            CopyResult same = failure(source, target, "they are the same file");
            same.sameFile = true;
            return same;
        }
        if (S_ISDIR(targetInfo.st_mode))
            return failure(source, target, target + " is a folder");
        if (!S_ISREG(targetInfo.st_mode))
            return failure(source, target, target + " is not a file");
        if ((targetInfo.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return failure(source, target, target + " is read-only");
    }

    std::string temporary;
    Descriptor to(createTemporary(target, temporary));
    if (to.get() < 0) {
        // The system's own copy refreshes a writable file in a folder that takes no new ones.
        if ((errno == EACCES || errno == EPERM) && targetExists)
            return copyInPlace(from.get(), sourceInfo, source, target);
        return failure(source, target, systemReason(errno));
    }
    const auto abandon = [&](int error) {
        ::unlink(temporary.c_str());
        return failure(source, target, systemReason(error));
    };
    if (int error = copyBytes(from.get(), to.get()))
        return abandon(error);
    if (targetExists) {
        // Best effort: only root may give the file to another user.
        [[maybe_unused]] const int owned = ::fchown(to.get(), targetInfo.st_uid, targetInfo.st_gid);
    }
    if (int error = keepAttributes(to.get(), sourceInfo))
        return abandon(error);
    if (::fsync(to.get()) != 0)
        return abandon(errno);
    if (int error = to.close())
        return abandon(error);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return abandon(errno);
    syncFolder(folderOf(target));
    return {true, {}, false};
}

} // namespace veltrix
