// Text for standard output and standard error on POSIX: the UTF-8 bytes go out as they are.

#include "platform/ConsoleOut.h"

#include "platform/RetryInterrupted.h"

#include <cstdio>
#include <stdio_ext.h>
#include <unistd.h>

namespace veltrix {

void writeText(std::FILE *stream, std::string_view utf8)
{
    // A terminal here takes UTF-8 as it is. Large text goes to the system at once, past the
    // stream's buffer when that holds nothing: through the buffer, a write of its size would
    // come first.
    if (utf8.size() >= BUFSIZ && __fpending(stream) == 0) {
        const int fd = fileno(stream);
        while (!utf8.empty()) {
            const ssize_t n =
                retryInterrupted([&] { return ::write(fd, utf8.data(), utf8.size()); });
            if (n <= 0)
                break;
            utf8.remove_prefix(std::size_t(n));
        }
        if (utf8.empty())
            return;
        // What was not taken goes through the stream, where a failure shows in ferror.
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

bool isTerminal(std::FILE *stream)
{
    const int fd = ::fileno(stream);
    return fd >= 0 && ::isatty(fd) == 1;
}

} // namespace veltrix
