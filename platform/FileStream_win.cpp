// FileStream on Win32 handles: opening, seeking, reading, writing, flushing and closing a file.

#include "platform/FileStream.h"

#include "platform/FileErrors.h"
#include "platform/FileFaults.h"
#include "platform/OpenFile.h"

#include "platform/WinText.h"
#include <algorithm>

#include <windows.h>

namespace veltrix {

namespace {

HANDLE handleOf(void *h)
{
    return static_cast<HANDLE>(h);
}

std::string lastErrorText()
{
    return "error " + std::to_string(::GetLastError());
}

// Reads and writes name their offset each time: the stream keeps its own position.
OVERLAPPED overlappedAt(std::uint64_t pos)
{
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(pos & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(pos >> 32);
    return o;
}

} // namespace

FileStream::FileStream(const std::string &path, Mode mode, Link link) : m_path(path)
{
    DWORD access = 0;
    switch (mode) {
    case Mode::Read:
        access = GENERIC_READ;
        break;
    case Mode::Write:
        access = GENERIC_WRITE;
        break;
    case Mode::ReadWrite:
    case Mode::ReadWriteShared:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    }
    // Nobody may write the profile while we write it (the game included), and we do not
    // write it while anyone else writes it. Reading is shared: FileLock holds a handle that
    // only reads for as long as a save runs, and every stream of that save opens beside it.
    // A stream that only reads lets others write meanwhile, so that a profile the game holds
    // open can still be shown; what it read is compared again before anything is written.
    // A stream held through a whole save shares everything: the game must stay free to write
    // its profile, or to rename a new one over it, while we wait for the lock or the file.
    const DWORD share = mode == Mode::ReadWriteShared
                            ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                        : mode == Mode::Read ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                             : FILE_SHARE_READ;
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | (link == Link::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = ::CreateFileW(fileWidePath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                             flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw FileOpenError(path, openReason(::GetLastError(), path));
    // A console, a pipe or another device opened by a name of its own is no file, as the
    // reader and the lock find too.
    BY_HANDLE_FILE_INFORMATION kind{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &kind) ||
        (kind.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(h);
        throw FileOpenError(path, "it is not a file");
    }
    m_handle = h;
    m_mode = mode;
    if (link == Link::Refuse) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(h, &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            ::CloseHandle(h);
            m_handle = nullptr;
            throw FileOpenError(path, kSymbolicLinkReason);
        }
    }
    // Wine run by root opens a read-only file for writing all the same; Windows never does.
    BY_HANDLE_FILE_INFORMATION info{};
    if (mode != Mode::Read && (!::GetFileInformationByHandle(h, &info) ||
                               (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))) {
        ::CloseHandle(h);
        m_handle = nullptr;
        throw FileOpenError(path, "it is read-only");
    }
}

FileStream::~FileStream()
{
    if (m_handle)
        ::CloseHandle(handleOf(m_handle));
}

std::uint64_t FileStream::size() const
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(m_handle), &size))
        throw FileIoError("Cannot read file " + m_path + ": " + lastErrorText());
    return static_cast<std::uint64_t>(size.QuadPart);
}

FileStream::Identity FileStream::identity() const
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handleOf(m_handle), &info))
        throw FileIoError("Cannot read file " + m_path + ": " + lastErrorText());
    return {info.dwVolumeSerialNumber,
            (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileStream::Identity> FileStream::identityOfName(const std::string &path)
{
    // Only looked at, with every kind of sharing, a link not followed.
    HANDLE h = ::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!known)
        return std::nullopt;
    return Identity{info.dwVolumeSerialNumber,
                    (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// FileLock's byte-range lock, on this very handle: our own reads and writes never reach it.
bool FileStream::tryLock()
{
    OVERLAPPED at{};
    at.OffsetHigh = kLockedByteHigh;
    if (::LockFileEx(handleOf(m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                     kLockedBytes, 0, &at))
        return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_LOCK_VIOLATION)
        throw FileIoError("Cannot lock file " + m_path + ": error " + std::to_string(error));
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
        throw FileIoError("Cannot read file " + m_path + ": error " + std::to_string(fault.error));
    std::size_t done = 0;
    while (done < buffer.size()) {
        OVERLAPPED where = overlappedAt(m_pos + done);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(buffer.size() - done);
        if (!::ReadFile(handleOf(m_handle), buffer.data() + done, want, &n, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            throw FileIoError("Cannot read file " + m_path + ": " + lastErrorText());
        }
        if (n == 0)
            break;
        done += n;
    }
    m_pos += done;
    return done;
}

void FileStream::write(std::span<const std::uint8_t> bytes)
{
    if (const FileFault fault = fileFaultFor(FileOperation::Write, m_path, bytes.size());
        fault.error) {
        OVERLAPPED where = overlappedAt(m_pos);
        DWORD n = 0;
        ::WriteFile(handleOf(m_handle), bytes.data(),
                    static_cast<DWORD>(std::min(fault.accepted, bytes.size())), &n, &where);
        throw FileIoError("Cannot write file " + m_path + ": error " + std::to_string(fault.error));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED where = overlappedAt(m_pos + done);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(bytes.size() - done);
        if (!::WriteFile(handleOf(m_handle), bytes.data() + done, want, &n, &where) || n == 0)
            throw FileIoError("Cannot write file " + m_path + ": " + lastErrorText());
        done += n;
    }
    m_pos += done;
}

void FileStream::sync()
{
    // Nothing of ours to flush after reading only, and FlushFileBuffers refuses such a handle.
    if (m_mode == Mode::Read)
        return;
    if (const FileFault fault = fileFaultFor(FileOperation::Sync, m_path, 0); fault.error)
        throw FileIoError("Cannot write file " + m_path + ": error " + std::to_string(fault.error));
    if (!::FlushFileBuffers(handleOf(m_handle)))
        throw FileIoError("Cannot write file " + m_path + ": " + lastErrorText());
}

void FileStream::close()
{
    if (!m_handle)
        return;
    HANDLE h = handleOf(m_handle);
    m_handle = nullptr;
    // After reading only, a failing close is a failed read: nothing was written.
    const std::string failed =
        (m_mode == Mode::Read ? "Cannot read file " : "Cannot write file ") + m_path;
    if (!::CloseHandle(h))
        throw FileIoError(failed + ": " + lastErrorText());
    if (const FileFault fault = fileFaultFor(FileOperation::Close, m_path, 0); fault.error)
        throw FileIoError(failed + ": error " + std::to_string(fault.error));
}

} // namespace veltrix

namespace veltrix {

std::size_t FileStream::readStart(const std::string &path, std::span<std::uint8_t> buffer,
                                  std::uint64_t &size)
{
    FileStream file(path, Mode::Read);
    size = file.size();
    const std::size_t got = file.read(buffer);
    file.close();
    return got;
}

} // namespace veltrix
