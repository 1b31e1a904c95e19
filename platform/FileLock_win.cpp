// The profile lock on Windows: a lock on one byte far beyond the file's end, retried until the
// wait runs out.

#include "platform/FileLock.h"

#include "platform/FileErrors.h"
#include "platform/LockWait.h"
#include "platform/OpenFile.h"
#include "platform/WinText.h"

#include <windows.h>

namespace veltrix {

namespace {

OVERLAPPED lockedByte()
{
    OVERLAPPED at{};
    at.Offset = 0;
    at.OffsetHigh = kLockedByteHigh;
    return at;
}

} // namespace

FileLock::FileLock(const std::string &path, std::chrono::milliseconds wait)
{
    // Reading only, and sharing everything: FileStream (which shares reading), copyFile's
    // source (the same) and the game's own handles all open beside this one.
    HANDLE h = ::CreateFileW(widePath(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw FileOpenError(path, openReason(::GetLastError(), path));
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(h);
        throw FileOpenError(path, "it is not a file");
    }
    try {
        waitForLock(path, wait, [&] {
            OVERLAPPED at = lockedByte();
            if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                             kLockedBytes, 0, &at))
                return true;
            const DWORD error = ::GetLastError();
            if (error != ERROR_LOCK_VIOLATION)
                throw FileIoError("Cannot lock file " + path + ": error " + std::to_string(error));
            return false;
        });
    } catch (...) {
        ::CloseHandle(h);
        throw;
    }
    m_handle = h;
}

FileLock::~FileLock()
{
    HANDLE h = static_cast<HANDLE>(m_handle);
    OVERLAPPED at = lockedByte();
    ::UnlockFileEx(h, 0, kLockedBytes, 0, &at);
    ::CloseHandle(h);
}

} // namespace veltrix
