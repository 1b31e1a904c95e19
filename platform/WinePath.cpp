// A Windows path as a Wine prefix resolves it on the host: the drive's link, then each name
// matched without regard to case.

#include "platform/WinePath.h"

#include "platform/PathText.h"
#include "platform/Utf8.h"

#include <filesystem>
#include <vector>

namespace veltrix {

namespace {

namespace fs = std::filesystem;

bool entryExists(const fs::path &path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

std::vector<std::string> components(const std::string &path)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!out.empty())
                out.pop_back();
        } else if (!part.empty() && part != ".") {
            out.push_back(part);
        }
        start = end + 1;
    }
    return out;
}

// The entry of `folder` named `name` without regard to case: the exact name when it exists,
// else the first match in byte order, so that the choice does not depend on the folder's order.
std::optional<std::string> entryIgnoringCase(const fs::path &folder, const std::string &name)
{
    if (entryExists(folder / pathFromUtf8(name)))
        return name;
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = utf8FromPath(it->path().filename());
        if (utf8::equalsIgnoringCase(candidate, name) && (!best || candidate < *best))
            best = std::move(candidate);
    }
    return best;
}

} // namespace

std::optional<std::string> hostPathInPrefix(const std::string &prefix,
                                            const std::string &windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return std::nullopt;
    const char letter = windowsPath[0];
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
        return std::nullopt;

    const fs::path devices = pathFromUtf8(prefix) / "dosdevices";
    const std::string lowerDrive{static_cast<char>(letter | 0x20), ':'};
    const std::string upperDrive{static_cast<char>(letter & ~0x20), ':'};
    fs::path base = devices / lowerDrive;
    if (!entryExists(base) && entryExists(devices / upperDrive))
        base = devices / upperDrive;
    // Through the link to the drive's folder: the path a user recognises.
    std::error_code ec;
    if (fs::path target = fs::canonical(base, ec); !ec)
        base = std::move(target);

    bool found = entryExists(base);
    for (const std::string &part : components(windowsPath.substr(2))) {
        std::optional<std::string> entry;
        if (found)
            entry = entryIgnoringCase(base, part);
        found = entry.has_value();
        base /= pathFromUtf8(found ? *entry : part);
    }
    return utf8FromPath(base);
}

} // namespace veltrix
