#pragma once

// UTF-8 <-> UTF-16 for the Win32 sources; the core speaks UTF-8 everywhere else.

#include "platform/FileErrors.h"
#include "platform/LongPath.h"

#include <string>
#include <windows.h>

namespace veltrix {

inline std::wstring widen(const std::string &text)
{
    if (text.empty())
        return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// UTF-16 to the bytes of a code page: UTF-8 unless another is named (CP_ACP for a program that
// reads its text in the ANSI code page).
inline std::string narrow(const std::wstring &text, UINT codePage = CP_UTF8)
{
    if (text.empty())
        return {};
    const int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

// A file name for a Win32 file call: UTF-16, in the extended-length form where it is too long
// for the plain one.
inline std::wstring widePath(const std::string &path)
{
    return widen(win32FilePath(path));
}

// widePath() of a path that is to name a file: one that names a data stream or a device is
// refused first (FileOpenError), before any extended-length form could make a file of it.
inline std::wstring fileWidePath(const std::string &path)
{
    if (const std::optional<std::string> refused = win32NameRefusal(path))
        throw FileOpenError(path, *refused);
    return widePath(path);
}

} // namespace veltrix
