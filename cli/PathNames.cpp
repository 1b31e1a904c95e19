// File names for messages and JSON: absolute, normalised, and as Unicode text.

#include "cli/PathNames.h"

#include "platform/PathText.h"
#include "platform/Utf8.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace cli {

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// The working folder, asked for once; nothing when the system cannot say it.
const std::optional<std::string> &workingFolder()
{
    static const std::optional<std::string> folder = []() -> std::optional<std::string> {
        std::error_code ec;
        fs::path now = fs::current_path(ec);
        if (ec)
            return std::nullopt;
        return now.native();
    }();
    return folder;
}

// Whether lexically_normal() would leave `path` as it is: no empty, "." or ".." part.
bool alreadyNormal(std::string_view path)
{
    for (std::size_t start = 1; start <= path.size();) { // after the root's "/"
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if ((part.empty() && end < path.size()) || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}
#endif

} // namespace

std::string absoluteName(std::string_view path)
{
#ifdef _WIN32
    // A path the system takes as it stands (\\?\C:\..., \\.\...) is shown as given: the
    // standard library's absolute() would read its "\\?" as a share and lose it.
    for (const std::string_view prefix : {"\\\\?\\", "\\\\.\\", "//?/", "//./"}) {
        if (path.starts_with(prefix))
            return std::string(path);
    }
    // Drive-relative and root-relative names need the system's own rules.
    std::error_code ec;
    const fs::path absolute = fs::absolute(veltrix::pathFromUtf8(path), ec);
    return ec ? std::string(path) : veltrix::utf8FromPath(absolute.lexically_normal());
#else
    if (path.empty())
        return {}; // as absolute() refuses it
    std::string joined;
    if (path.front() == '/') {
        joined = path;
    } else {
        const std::optional<std::string> &folder = workingFolder();
        if (!folder)
            return std::string(path);
        joined.reserve(folder->size() + 1 + path.size());
        joined = *folder;
        if (joined.empty() || joined.back() != '/')
            joined += '/';
        joined += path;
    }
    // Most names are normal already; the others take the library's own rules.
    if (alreadyNormal(joined))
        return joined;
    return fs::path(joined).lexically_normal().native();
#endif
}

std::string unicodeText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t done = 0; // bytes up to here are in `text`
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t at = pos;
        const char32_t c = veltrix::utf8::next(bytes, pos);
        if (c < 0xDC80 || c > 0xDCFF) // a valid sequence: kept as it is
            continue;
        text.append(bytes, done, at - done);
        text += "\xEF\xBF\xBD";
        done = pos;
    }
    text.append(bytes, done);
    return text;
}

} // namespace cli
