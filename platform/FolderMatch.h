#pragma once

// The system's own wildcard search of one folder. Only on Windows, where the file system's rules
// are the ones that count; elsewhere the library matches the names itself.

#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

#ifdef _WIN32
// The names (UTF-8, without folder) of the entries of `folder` that FindFirstFileW matches
// against `pattern`, of every kind and attribute, in the order the system gives them; "." and
// ".." left out. A folder that is missing or cannot be read gives what could be read.
[[nodiscard]] std::vector<std::string> systemMatches(const std::string &folder,
                                                     std::string_view pattern);
#endif

} // namespace veltrix
