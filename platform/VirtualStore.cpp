// Where a user's VirtualStore copy of a path in a protected folder lies, as pure path logic.

#include "platform/VirtualStore.h"

#include "platform/LongPath.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>

namespace veltrix {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// "C:\" or "C:/" and more: a path on a drive.
bool onDrive(std::string_view path)
{
    return path.size() >= 3 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && isSeparator(path[2]);
}

std::string backslashed(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    while (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

// A path on a drive as Windows resolves it before it looks at a folder: "." and ".." gone, runs
// of separators one "\", the dots and blanks it trims taken off. "C:\Program Files\..\Games"
// lies in no protected folder.
std::string resolved(std::string_view path)
{
    const std::string extended = extendedLengthPath(path); // "\\?\C:\..."
    return backslashed(std::string_view(extended).substr(4));
}

} // namespace

std::optional<VirtualStoreCopy> virtualStoreCopy(std::string_view windowsPath,
                                                 const VirtualStoreEnvironment &environment)
{
    if (environment.localAppData.empty() || !onDrive(windowsPath))
        return std::nullopt;
    const std::string path = resolved(windowsPath);
    const std::array<std::string, 3> folders = {
        environment.programFiles.empty() ? std::string("C:\\Program Files")
                                         : environment.programFiles,
        environment.programFilesX86.empty() ? std::string("C:\\Program Files (x86)")
                                            : environment.programFilesX86,
        environment.systemRoot.empty() ? std::string("C:\\Windows") : environment.systemRoot,
    };
    for (const std::string &given : folders) {
        // Only a folder below a drive's root: a drive itself is not protected as a whole.
        if (!onDrive(given))
            continue;
        const std::string folder = resolved(given);
        if (folder.size() <= 3 || path.size() < folder.size() ||
            !utf8::equalsIgnoringCase(std::string_view(path).substr(0, folder.size()), folder) ||
            (path.size() > folder.size() && path[folder.size()] != '\\'))
            continue;
        std::string store = backslashed(environment.localAppData);
        if (store.back() != '\\')
            store += '\\';
        store += "VirtualStore";
        store += path.substr(2);
        return VirtualStoreCopy{std::move(store), given};
    }
    return std::nullopt;
}

} // namespace veltrix
