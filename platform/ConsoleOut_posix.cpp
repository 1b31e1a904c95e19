// Text for standard output and standard error on POSIX: the UTF-8 bytes go out as they are.

#include "platform/ConsoleOut.h"

#include <unistd.h>

namespace veltrix {

void writeText(std::FILE *stream, std::string_view utf8)
{
    // A terminal here takes UTF-8 as it is.
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

bool isTerminal(std::FILE *stream)
{
    const int fd = ::fileno(stream);
    return fd >= 0 && ::isatty(fd) == 1;
}

} // namespace veltrix
