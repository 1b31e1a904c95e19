// The folders the VirtualStore rule needs, from this process's environment on Windows.

#include "platform/VirtualStore.h"

#include "platform/WinText.h"

#include <windows.h>

namespace veltrix {

namespace {

// The variable in UTF-8 (getenv would give it in the ANSI code page); empty when unset.
std::string variable(const wchar_t *name)
{
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
        if (n == 0)
            return {};
        if (n < value.size()) {
            value.resize(n);
            return narrow(value);
        }
        value.resize(n);
    }
}

} // namespace

VirtualStoreEnvironment VirtualStoreEnvironment::fromProcess()
{
    VirtualStoreEnvironment environment;
    environment.localAppData = variable(L"LOCALAPPDATA");
    environment.programFiles = variable(L"ProgramFiles");
    environment.programFilesX86 = variable(L"ProgramFiles(x86)");
    environment.systemRoot = variable(L"SystemRoot");
    if (environment.systemRoot.empty())
        environment.systemRoot = variable(L"windir");
    return environment;
}

} // namespace veltrix
