#pragma once

// What FileStream and FileLock share about opening an existing file: it never blocks, and a
// refusal is a FileOpenError in the same words on every platform.

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace veltrix {

#ifdef _WIN32
// The profile lock is a byte-range lock of one byte far beyond the end of any profile (offset
// 2^40): it bars every other handle from nothing but another lock on it.
inline constexpr unsigned long kLockedByteHigh = 0x100;
inline constexpr unsigned long kLockedBytes = 1;

// Why CreateFileW refused (its GetLastError), in the words the other platforms use.
[[nodiscard]] std::string openReason(unsigned long error, const std::string &path);
#else
// Opens `path` with `access` (O_RDONLY, O_WRONLY or O_RDWR, with O_NOFOLLOW where a symbolic
// link is refused: "it is a symbolic link") and returns the descriptor, which
// blocks as usual again, with the file's status in `info`; throws FileOpenError.
[[nodiscard]] int openRegularFile(const std::string &path, int access, struct stat &info);
// The same for reading only, the descriptor left non-blocking: a regular file's reads never
// wait, so the two calls that make it blocking again are saved.
[[nodiscard]] int openRegularFileToRead(const std::string &path, struct stat &info);
#endif

} // namespace veltrix
