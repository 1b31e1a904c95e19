// The reason, in the shared words, that Windows gives for a file it would not open.

#include "platform/OpenFile.h"

#include "platform/WinText.h"

#include <windows.h>

namespace veltrix {

std::string openReason(unsigned long error, const std::string &path)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return "no such file";
    case ERROR_ACCESS_DENIED: {
        const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return "it is a folder";
        return "permission denied";
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "it is in use by another program";
    case ERROR_WRITE_PROTECT:
        return "it is on a read-only disk";
    default:
        return "error " + std::to_string(error);
    }
}

} // namespace veltrix
