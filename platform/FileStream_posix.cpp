#include "platform/FileStream.h"

#include "platform/FileErrors.h"
#include "platform/FileFaults.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrix {

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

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

FileStream::FileStream(const std::string &path, Mode mode) : m_path(path)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer (or for a reader, for
    // writing: then it fails with ENXIO); it is refused below.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::Write:
        flags |= O_WRONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // A socket, or a FIFO opened for writing without a reader: name what it is.
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) == 0 && !notAFile(st.st_mode).empty())
            throw FileOpenError(path, notAFile(st.st_mode));
        throw FileOpenError(path, openReason(error));
    }

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileOpenError(path, openReason(error));
    }
    std::string refused = notAFile(st.st_mode);
    if (refused.empty() && mode != Mode::Read && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        refused = "it is read-only";
    if (!refused.empty()) {
        ::close(fd);
        throw FileOpenError(path, refused);
    }
    // A regular file never blocks; reads and writes go on as they always have.
    if (const int now = ::fcntl(fd, F_GETFL); now >= 0)
        ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    m_fd = fd;
    m_mode = mode;
}

FileStream::~FileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::uint64_t FileStream::size() const
{
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        throw FileIoError("Cannot read file " + m_path + ": " + reason(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

void FileStream::seek(std::uint64_t offset)
{
    m_pos = offset;
}

std::size_t FileStream::read(std::span<std::uint8_t> buffer)
{
    if (const FileFault fault = fileFaultFor(FileOperation::Read, m_path, buffer.size());
        fault.error)
        throw FileIoError("Cannot read file " + m_path + ": " + reason(fault.error));
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::pread(m_fd, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(m_pos + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileIoError("Cannot read file " + m_path + ": " + reason(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    m_pos += done;
    return done;
}

void FileStream::write(std::span<const std::uint8_t> bytes)
{
    if (const FileFault fault = fileFaultFor(FileOperation::Write, m_path, bytes.size());
        fault.error) {
        const std::size_t part = std::min(fault.accepted, bytes.size());
        [[maybe_unused]] const ssize_t put =
            ::pwrite(m_fd, bytes.data(), part, static_cast<off_t>(m_pos));
        throw FileIoError("Cannot write file " + m_path + ": " + reason(fault.error));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(m_pos + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileIoError("Cannot write file " + m_path + ": " + reason(errno));
        }
        if (n == 0)
            throw FileIoError("Cannot write file " + m_path + ": nothing was written");
        done += static_cast<std::size_t>(n);
    }
    m_pos += done;
}

void FileStream::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error; it must not be retried.
    const int error = ::close(fd) != 0 && errno != EINTR ? errno : 0;
    const FileFault fault = fileFaultFor(FileOperation::Close, m_path, 0);
    // After reading only, a failing close is a failed read: nothing was written.
    if (error || fault.error)
        throw FileIoError((m_mode == Mode::Read ? "Cannot read file " : "Cannot write file ") +
                          m_path + ": " + reason(error ? error : fault.error));
}

} // namespace veltrix
