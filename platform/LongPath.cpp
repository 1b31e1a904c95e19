// Paths for the Win32 file calls: the UTF-16 length of a path, and the extended-length form of a
// path too long for the plain one, resolved as Windows would resolve the plain path.

#include "platform/LongPath.h"

#include <vector>

namespace veltrix {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The next name of `path` from `at` on, past any run of separators before it.
std::string_view nextName(std::string_view path, std::size_t &at)
{
    while (at < path.size() && isSeparator(path[at]))
        ++at;
    const std::size_t start = at;
    while (at < path.size() && !isSeparator(path[at]))
        ++at;
    return path.substr(start, at - start);
}

// The names after the root as Windows resolves them for a plain path: "." goes, ".." takes
// the name before it (and nothing at the root), a name that ends in one dot loses it, and the
// last name (unless a separator follows) loses all its trailing dots and spaces.
std::vector<std::string_view> resolvedNames(std::string_view rest)
{
    std::vector<std::string_view> names;
    std::size_t at = 0;
    while (at < rest.size()) {
        const std::string_view name = nextName(rest, at);
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    const bool folder = !rest.empty() && isSeparator(rest.back());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string_view &name = names[i];
        if (i + 1 == names.size() && !folder) {
            while (!name.empty() && (name.back() == '.' || name.back() == ' '))
                name.remove_suffix(1);
        } else if (name.size() >= 2 && name.back() == '.' && name[name.size() - 2] != '.') {
            name.remove_suffix(1);
        }
    }
    std::erase_if(names, [](std::string_view name) { return name.empty(); });
    return names;
}

} // namespace

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++units;
        if (byte >= 0xF0) // four bytes: a surrogate pair
            ++units;
    }
    return units;
}

std::string extendedLengthPath(std::string_view path)
{
    std::string out = "\\\\?\\";
    std::string_view rest;
    if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == ':' && isSeparator(path[2])) {
        out += path.substr(0, 2);
        rest = path.substr(2);
    } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // "\\?\..." and "\\.\..." are already the system's own forms.
        if (path.size() >= 3 && (path[2] == '?' || path[2] == '.') &&
            (path.size() == 3 || isSeparator(path[3])))
            return std::string(path);
        std::size_t at = 2;
        if (at < path.size() && isSeparator(path[at]))
            return std::string(path);
        const std::string_view server = nextName(path, at);
        const std::string_view share = nextName(path, at);
        if (server.empty() || share.empty() || share == "." || share == "..")
            return std::string(path);
        out += "UNC\\";
        out += server;
        out += '\\';
        out += share;
        rest = path.substr(at);
    } else {
        return std::string(path);
    }
    const std::vector<std::string_view> names = resolvedNames(rest);
    if (names.empty() && out.back() == ':')
        out += '\\'; // "\\?\C:" would be the drive itself, not its root folder
    for (const std::string_view name : names) {
        out += '\\';
        out += name;
    }
    if (!names.empty() && isSeparator(rest.back()))
        out += '\\';
    return out;
}

std::string win32FilePath(std::string_view path)
{
    if (utf16Length(path) < kPlainPathLimit)
        return std::string(path);
    return extendedLengthPath(path);
}

} // namespace veltrix
