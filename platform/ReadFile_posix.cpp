// Opening another program's file for reading on POSIX: regular files only, opened without
// blocking, and checked to be what was opened.

#include "platform/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrix {

std::FILE *openForReading(const std::filesystem::path &path)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer; what is open is then checked, not
    // the name, which another program may have replaced in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info
    {
    };
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

} // namespace veltrix
