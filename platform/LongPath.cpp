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

// Where the names of `path` start (past its drive or share), and whether it lies in the
// device namespace.
struct Root
{
    std::size_t end = 0;
    bool extended = false; // "\\?\" or "\??\": names taken as they stand
    bool devices = false;  // "\\.\"
};

Root rootOf(std::string_view path)
{
    Root root;
    std::size_t at = 0;
    if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[3]) &&
        ((isSeparator(path[1]) && (path[2] == '?' || path[2] == '.')) ||
         (path[1] == '?' && path[2] == '?'))) {
        root.devices = path[2] == '.';
        root.extended = !root.devices;
        at = 4;
        if (path.size() >= at + 4 && (path.substr(at, 3) == "UNC" || path.substr(at, 3) == "unc") &&
            isSeparator(path[at + 3])) {
            at += 3;
            (void)nextName(path, at); // server
            (void)nextName(path, at); // share
        } else if (path.size() >= at + 2 && isDriveLetter(path[at]) && path[at + 1] == ':') {
            at += 2;
        }
    } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        at = 2;
        (void)nextName(path, at);
        (void)nextName(path, at);
    } else if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') {
        at = 2;
    }
    root.end = at;
    return root;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The device that the last name `name` of a plain path names, or nothing.
std::optional<std::string> deviceOf(std::string_view name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    const std::string device = upper(base);
    if (device == "CON" || device == "PRN" || device == "AUX" || device == "NUL" ||
        device == "CONIN$" || device == "CONOUT$")
        return device;
    // COM1 to COM9 and LPT1 to LPT9, and with the superscript digits 1 to 3 (U+00B9, U+00B2,
    // U+00B3), which Windows takes for the same ports.
    if (device.size() >= 4 && (device.starts_with("COM") || device.starts_with("LPT"))) {
        const std::string_view digit = std::string_view(device).substr(3);
        if ((digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
            digit == "\xC2\xB2" || digit == "\xC2\xB3")
            return device;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> win32NameRefusal(std::string_view path)
{
    const Root root = rootOf(path);
    if (root.devices)
        return "it names a device, not a file";
    std::size_t at = root.end;
    std::string_view last;
    while (at < path.size()) {
        const std::string_view name = nextName(path, at);
        if (name.empty())
            continue;
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
            const std::string_view file = name.substr(0, colon);
            return "\"" + std::string(name) + "\" names a data stream of " +
                   (file.empty() ? std::string("a file") : "the file " + std::string(file)) +
                   ", not a file of its own";
        }
        last = name;
    }
    if (!root.extended && !last.empty())
        if (const std::optional<std::string> device = deviceOf(last))
            return "\"" + std::string(last) + "\" names the device " + *device +
                   " in every folder, not a file";
    return std::nullopt;
}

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
