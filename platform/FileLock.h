#pragma once

// The lock our programs take on a profile around each read-modify-write of it.

#include <chrono>
#include <string>

namespace veltrix {

// An exclusive advisory lock on an existing file, held for the life of this object. Our two
// programs take it around every read-modify-write of a profile, so that two of them never
// interleave; programs that take no lock (the game) are not held up.
// Whether another file may be renamed over a file while this lock is held on it. Windows
// refuses that while any handle is open on the file, the lock's own too.
#ifdef _WIN32
inline constexpr bool kLockedFileReplaceable = false;
#else
inline constexpr bool kLockedFileReplaceable = true;
#endif

class FileLock
{
public:
    // Opens `path` for reading (anything but a regular file is refused, and opening never
    // blocks, as FileStream) and waits up to `wait` for another holder to let go.
    // Throws FileOpenError as FileStream does, FileIoError when the wait runs out
    // ("<path> is being saved by another program").
    explicit FileLock(const std::string &path,
                      std::chrono::milliseconds wait = std::chrono::seconds(10));
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace veltrix
