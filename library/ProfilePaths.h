#pragma once

// Path rules of the profile library, in the host's style: "\" separates on Windows (where "/"
// is accepted too, and ":" ends a drive), "/" elsewhere.

#include <string>
#include <string_view>

namespace veltrix {

enum class PathStyle
{
    Windows,
    Posix
};

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

[[nodiscard]] constexpr char separatorOf(PathStyle style)
{
    return style == PathStyle::Windows ? '\\' : '/';
}

// The file of `name` in `folder`: folder, separator, name. A folder that already ends in a
// separator (a root) gets no second one.
[[nodiscard]] std::string profilePath(std::string_view folder, std::string_view name,
                                      PathStyle style = kHostPathStyle);

// The folder of a chosen file: the text up to and including its last separator (or ":" on
// Windows), without that final separator unless the character before it is a separator or
// ":" or there is none (a root keeps its separator: "/", "C:\"). Empty without any separator.
[[nodiscard]] std::string folderPart(std::string_view fileName, PathStyle style = kHostPathStyle);

// The name of a chosen file: the text after its last separator (or ":" on Windows).
[[nodiscard]] std::string namePart(std::string_view fileName, PathStyle style = kHostPathStyle);

// The backup of a profile: its extension (from the last "." on, when no separator, or ":" on
// Windows, comes after it) replaced by ".prv", or ".prv" appended where there is none.
[[nodiscard]] std::string backupPath(std::string_view path, PathStyle style = kHostPathStyle);

} // namespace veltrix
