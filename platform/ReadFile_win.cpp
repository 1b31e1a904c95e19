// Opening another program's file for reading on Windows: regular files only, through
// CreateFileW with the long-path form, handed to C's streams.

#include "platform/ReadFile.h"

#include "platform/WinText.h"

#include <fcntl.h>
#include <io.h>

namespace veltrix {

std::FILE *openForReading(const std::filesystem::path &path)
{
    // The extended-length form where the name is too long for the plain one; shared as the
    // C library shares a file opened for reading, so that the game may write meanwhile.
    const std::string utf8 = narrow(path.native());
    if (win32NameRefusal(utf8))
        return nullptr;
    const std::wstring name = widePath(utf8);
    const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(h);
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        return nullptr;
    }
    std::FILE *file = ::_fdopen(fd, "rb");
    if (!file)
        ::_close(fd); // closes the handle too
    return file;
}

} // namespace veltrix
