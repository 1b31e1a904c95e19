// FileStream on POSIX descriptors: opening, seeking, reading, writing, flushing and closing a file.

#include "platform/FileStream.h"

#include "platform/FileErrors.h"
#include "platform/FileFaults.h"
#include "platform/OpenFile.h"
#include "platform/RetryInterrupted.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrix {

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

} // namespace

FileStream::FileStream(const std::string &path, Mode mode, Link link) : m_path(path)
{
    int access = O_RDONLY;
    switch (mode) {
    case Mode::Read:
        break;
    case Mode::Write:
        access = O_WRONLY;
        break;
    case Mode::ReadWrite:
    case Mode::ReadWriteShared:
        access = O_RDWR;
        break;
    }
    if (link == Link::Refuse)
        access |= O_NOFOLLOW;
    struct stat st
    {
    };
    const int fd = openRegularFile(path, access, st);
    if (mode != Mode::Read && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ::close(fd);
        throw FileOpenError(path, "it is read-only");
    }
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

FileStream::Identity FileStream::identity() const
{
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        throw FileIoError("Cannot read file " + m_path + ": " + reason(errno));
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

std::optional<FileStream::Identity> FileStream::identityOfName(const std::string &path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Identity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

// flock, as FileLock: the lock belongs to this open file, and every other open of the file
// (FileLock's in another program of ours) waits for it.
bool FileStream::tryLock()
{
    if (retryInterrupted([&] { return ::flock(m_fd, LOCK_EX | LOCK_NB); }) == 0)
        return true;
    const int error = errno;
    if (error != EWOULDBLOCK)
        throw FileIoError("Cannot lock file " + m_path + ": " + reason(error));
    return false;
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
        const ssize_t n = retryInterrupted([&] {
            return ::pread(m_fd, buffer.data() + done, buffer.size() - done,
                           static_cast<off_t>(m_pos + done));
        });
        if (n < 0)
            throw FileIoError("Cannot read file " + m_path + ": " + reason(errno));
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
        const ssize_t n = retryInterrupted([&] {
            return ::pwrite(m_fd, bytes.data() + done, bytes.size() - done,
                            static_cast<off_t>(m_pos + done));
        });
        if (n < 0)
            throw FileIoError("Cannot write file " + m_path + ": " + reason(errno));
        if (n == 0)
            throw FileIoError("Cannot write file " + m_path + ": nothing was written");
        done += static_cast<std::size_t>(n);
    }
    m_pos += done;
}

void FileStream::sync()
{
    // Nothing of ours to flush after reading only; Windows would refuse the handle besides.
    if (m_mode == Mode::Read)
        return;
    if (const FileFault fault = fileFaultFor(FileOperation::Sync, m_path, 0); fault.error)
        throw FileIoError("Cannot write file " + m_path + ": " + reason(fault.error));
    if (retryInterrupted([&] { return ::fsync(m_fd); }) != 0)
        throw FileIoError("Cannot write file " + m_path + ": " + reason(errno));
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

namespace veltrix {

std::size_t FileStream::readStart(const std::string &path, std::span<std::uint8_t> buffer,
                                  std::uint64_t &size)
{
    struct stat st
    {
    };
    const int fd = openRegularFileToRead(path, st);
    size = static_cast<std::uint64_t>(st.st_size);
    int error = fileFaultFor(FileOperation::Read, path, buffer.size()).error;
    std::size_t done = 0;
    while (!error && done < buffer.size()) {
        const ssize_t n = retryInterrupted([&] {
            return ::pread(fd, buffer.data() + done, buffer.size() - done,
                           static_cast<off_t>(done));
        });
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (error) {
        ::close(fd);
        throw FileIoError("Cannot read file " + path + ": " + reason(error));
    }
    // As close() after reading only: a failing close is a failed read.
    const int closed = ::close(fd) != 0 && errno != EINTR ? errno : 0;
    const FileFault fault = fileFaultFor(FileOperation::Close, path, 0);
    if (closed || fault.error)
        throw FileIoError("Cannot read file " + path + ": " +
                          reason(closed ? closed : fault.error));
    return done;
}

} // namespace veltrix
