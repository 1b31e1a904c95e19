// veltrix.exe's standard output and error sent to the console it was started from, where there
// is one and they are not redirected; nothing elsewhere.

#include "app/StartingConsole.h"

#ifdef _WIN32

#include <cstdio>
#include <windows.h>

void useStartingConsole()
{
    const auto leadsNowhere = [](DWORD which) {
        const HANDLE h = ::GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    const bool out = leadsNowhere(STD_OUTPUT_HANDLE);
    const bool err = leadsNowhere(STD_ERROR_HANDLE);
    if (!out && !err)
        return;
    // A program that already has a console keeps it (Wine gives a window program the one of the
    // program that started it).
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return;
    // The system's handles for the text the program writes itself (veltrix::writeText), the C
    // library's streams for the rest; a C library may refuse to reopen a stream that had no
    // handle at all.
    const auto toConsole = [](DWORD which, std::FILE *stream) {
        const HANDLE console =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE)
            ::SetStdHandle(which, console);
        (void)std::freopen("CONOUT$", "w", stream);
    };
    if (out)
        toConsole(STD_OUTPUT_HANDLE, stdout);
    if (err)
        toConsole(STD_ERROR_HANDLE, stderr);
}

#else

void useStartingConsole() {}

#endif
