#pragma once

// Text for standard output and standard error. The programs' text is UTF-8. A Windows console
// shows the bytes it is given in its code page instead ("ö" in UTF-8 comes out as "├╢" at code
// page 437, as "Ã¶" at 1252), so where a stream is a console the text reaches it as UTF-16.
// Pipes and files get the UTF-8 bytes as they are, on every system.

#include <cstdio>
#include <string_view>

namespace veltrix {

// Writes `utf8` to `stream` (stdout or stderr). A console gets whole characters only: one cut
// off at the end of `utf8` waits for the rest of its bytes, which the next call brings. A
// failed write shows as any write to `stream` does, in std::ferror(stream).
void writeText(std::FILE *stream, std::string_view utf8);

// Whether `stream` goes to a terminal (a console on Windows), where text is read by a person
// and its control characters act.
[[nodiscard]] bool isTerminal(std::FILE *stream);

} // namespace veltrix
