// Text for standard output and standard error on POSIX: the UTF-8 bytes go out as they are.

#include "platform/ConsoleOut.h"

namespace veltrix {

void writeText(std::FILE *stream, std::string_view utf8)
{
    // A terminal here takes UTF-8 as it is.
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

} // namespace veltrix
