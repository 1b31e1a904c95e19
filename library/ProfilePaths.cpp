// Joining and splitting profile paths in the host's style, and the backup's path beside a profile.

#include "library/ProfilePaths.h"

namespace veltrix {

namespace {

bool isSeparator(char c, PathStyle style)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

// Separators and, on Windows, the drive's ":".
bool endsPart(char c, PathStyle style)
{
    return isSeparator(c, style) || (style == PathStyle::Windows && c == ':');
}

std::size_t lastPartEnd(std::string_view path, PathStyle style)
{
    for (std::size_t i = path.size(); i > 0; --i) {
        if (endsPart(path[i - 1], style))
            return i - 1;
    }
    return std::string_view::npos;
}

} // namespace

std::string profilePath(std::string_view folder, std::string_view name, PathStyle style)
{
    std::string path(folder);
    if (path.empty() || !isSeparator(path.back(), style))
        path += separatorOf(style);
    path += name;
    return path;
}

std::string folderPart(std::string_view fileName, PathStyle style)
{
    const std::size_t end = lastPartEnd(fileName, style);
    if (end == std::string_view::npos)
        return {};
    std::string_view folder = fileName.substr(0, end + 1);
    if (isSeparator(folder.back(), style) && folder.size() >= 2 &&
        !endsPart(folder[folder.size() - 2], style))
        folder.remove_suffix(1);
    return std::string(folder);
}

std::string namePart(std::string_view fileName, PathStyle style)
{
    const std::size_t end = lastPartEnd(fileName, style);
    return std::string(end == std::string_view::npos ? fileName : fileName.substr(end + 1));
}

std::string backupPath(std::string_view path, PathStyle style)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t part = lastPartEnd(path, style);
    const bool hasExtension =
        dot != std::string_view::npos && (part == std::string_view::npos || part < dot);
    std::string backup(hasExtension ? path.substr(0, dot) : path);
    backup += ".prv";
    return backup;
}

} // namespace veltrix
