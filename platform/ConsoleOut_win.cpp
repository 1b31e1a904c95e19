// Text for standard output and standard error on Windows: UTF-16 to a console, in whole
// characters, and the UTF-8 bytes unchanged to a pipe or a file.

#include "platform/ConsoleOut.h"

#include "platform/Utf8.h"
#include "platform/WinText.h"

#include <algorithm>
#include <string>

#include <io.h>
#include <windows.h>

namespace veltrix {

namespace {

// The bytes of a character that a write cut off, until the next write brings the rest.
std::string &heldBack(std::FILE *stream)
{
    static std::string out;
    static std::string err;
    return stream == stderr ? err : out;
}

// The console `stream` writes to, or nothing for a pipe, a file or no handle at all. The C
// library's standard streams of a window program may have no handle of their own: then the
// system's standard handle, which a program that found a console may have set.
HANDLE consoleOf(std::FILE *stream)
{
    const int fd = _fileno(stream);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (fd >= 0)
        handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    else if (stream == stdout || stream == stderr)
        handle = ::GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

// Writes `utf8` (whole characters) as UTF-16, a piece at a time: consoles have refused single
// writes of some tens of kilobytes. Takes from `utf8` what was written; false on a failure.
bool writeWide(HANDLE console, std::string_view &utf8)
{
    constexpr std::size_t kPiece = 8192;
    while (!utf8.empty()) {
        std::size_t n = std::min(utf8.size(), kPiece);
        if (n < utf8.size())
            n = std::max<std::size_t>(utf8::wholeLength(utf8.substr(0, n)), 1);
        const std::wstring wide = widen(std::string(utf8.substr(0, n)));
        const wchar_t *p = wide.data();
        auto left = static_cast<DWORD>(wide.size());
        while (left > 0) {
            DWORD written = 0;
            if (!::WriteConsoleW(console, p, left, &written, nullptr) || written == 0)
                return false;
            p += written;
            left -= written;
        }
        utf8.remove_prefix(n);
    }
    return true;
}

} // namespace

void writeText(std::FILE *stream, std::string_view utf8)
{
    std::string &held = heldBack(stream);
    const HANDLE console = consoleOf(stream);
    if (!console) {
        if (!held.empty()) // the stream led to a console before
            std::fwrite(held.data(), 1, held.size(), stream);
        held.clear();
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    std::fflush(stream); // what went through the C library first comes first
    std::string text = std::move(held);
    text.append(utf8);
    const std::size_t whole = utf8::wholeLength(text);
    held.assign(text, whole, std::string::npos);
    std::string_view rest(text.data(), whole);
    if (!writeWide(console, rest))
        std::fwrite(rest.data(), 1, rest.size(), stream); // a broken handle shows in ferror
}

bool isTerminal(std::FILE *stream)
{
    return consoleOf(stream) != nullptr;
}

} // namespace veltrix
