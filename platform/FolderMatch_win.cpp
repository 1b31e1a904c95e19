// The names in a folder that match a wildcard, as Windows' own search (FindFirstFileW) finds them.

#include "platform/FolderMatch.h"

#include "platform/WinText.h"

#include <windows.h>

namespace veltrix {

std::vector<std::string> systemMatches(const std::string &folder, std::string_view pattern)
{
    std::string query = folder;
    if (!query.empty() && query.back() != '\\' && query.back() != '/' && query.back() != ':')
        query += '\\';
    query += pattern;

    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    // The basic kind skips the short names' look-up, which the listing does not use.
    const HANDLE search = ::FindFirstFileExW(widePath(query).c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(narrow(name));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

} // namespace veltrix
