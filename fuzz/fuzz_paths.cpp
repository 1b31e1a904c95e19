// Path rules fuzz target: the text rules every path of the programs goes through. The input's
// lines are a path, a wildcard pattern, a name and four folders of a Windows environment. The
// extended-length form of a long Windows path (LongPath), the refusal of streams and devices,
// the VirtualStore copy of a path, the folder, name and backup of a profile in both styles, and
// the wildcard match of the folder scan (against a plain reference): any text, nothing throws,
// and each keeps its promises. Built for libFuzzer, or with FuzzReplay.cpp as a plain program
// that runs the saved inputs given on its command line.

#include "FuzzCheck.h"

#include "library/FolderScan.h"
#include "library/ProfilePaths.h"
#include "platform/LongPath.h"
#include "platform/Utf8.h"
#include "platform/VirtualStore.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace veltrix;

namespace {

std::vector<std::string> linesOf(std::string_view input)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= input.size() && lines.size() < 8) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        lines.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    lines.resize(8);
    return lines;
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The names of a path from `at` on.
std::vector<std::string_view> namesOf(std::string_view path, std::size_t at)
{
    std::vector<std::string_view> names;
    while (at < path.size()) {
        while (at < path.size() && isSeparator(path[at]))
            ++at;
        const std::size_t start = at;
        while (at < path.size() && !isSeparator(path[at]))
            ++at;
        if (at > start)
            names.push_back(path.substr(start, at - start));
    }
    return names;
}

void checkLongPath(const std::string &path)
{
    const std::string extended = extendedLengthPath(path);
    if (!extended.starts_with("\\\\?\\") || path.starts_with("\\\\?\\") ||
        path.starts_with("\\\\.\\") || path.starts_with("//?/") || path.starts_with("//./") ||
        path.starts_with("\\\\?/") || path.starts_with("\\\\./") || path.starts_with("//?\\") ||
        path.starts_with("//.\\"))
        return;
    check(extendedLengthPath(extended) == extended, "the extended form changed again");
    check(extended.find('/', 4) == std::string::npos, "a '/' in the extended form");
    // Past "\\?\C:", or past "\\?\UNC\" and the server and share.
    const bool unc = extended.starts_with("\\\\?\\UNC\\");
    std::vector<std::string_view> names = namesOf(extended, unc ? 8 : 6);
    names.erase(names.begin(),
                names.begin() + std::ptrdiff_t(unc ? std::min<std::size_t>(2, names.size()) : 0));
    for (const std::string_view name : names)
        check(name != "." && name != "..", "a \".\" or \"..\" in the extended form");
    const std::string plain = win32FilePath(path);
    check(utf16Length(path) < kPlainPathLimit ? plain == path : plain == extended,
          "a path was made extended, or left plain, against its length");
}

void checkVirtualStore(const std::string &path, const std::vector<std::string> &folders)
{
    const VirtualStoreEnvironment environment{folders[0], folders[1], folders[2], folders[3]};
    const std::optional<VirtualStoreCopy> copy = virtualStoreCopy(path, environment);
    if (!copy)
        return;
    check(!environment.localAppData.empty(), "a copy without LOCALAPPDATA");
    // LOCALAPPDATA as it is set, then VirtualStore, then the path resolved as Windows resolves it.
    std::string store = environment.localAppData;
    std::replace(store.begin(), store.end(), '/', '\\');
    while (store.size() > 3 && store.back() == '\\')
        store.pop_back();
    store += store.ends_with('\\') ? "VirtualStore" : "\\VirtualStore";
    check(copy->path.starts_with(store), "a copy outside VirtualStore");
    for (const std::string_view name : namesOf(copy->path, store.size()))
        check(name != "." && name != "..", "a \".\" or \"..\" below VirtualStore");
    check(copy->protectedFolder == folders[1] || copy->protectedFolder == folders[2] ||
              copy->protectedFolder == folders[3] || copy->protectedFolder == "C:\\Program Files" ||
              copy->protectedFolder == "C:\\Program Files (x86)" ||
              copy->protectedFolder == "C:\\Windows",
          "a protected folder the environment does not name");
}

void checkProfilePaths(const std::string &path)
{
    for (const PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
        const std::string backup = backupPath(path, style);
        check(backup.ends_with(".prv"), "a backup without its extension");
        check(folderPart(backup, style) == folderPart(path, style),
              "the backup lies in another folder");
        check(backupPath(backup, style) == backup, "the backup of a backup is another file");
        const std::string name = namePart(path, style);
        check(name.find('/') == std::string::npos &&
                  (style == PathStyle::Posix ||
                   (name.find('\\') == std::string::npos && name.find(':') == std::string::npos)),
              "a name holds a separator");
        const std::string folder = folderPart(path, style);
        check(path.starts_with(folder) && path.ends_with(name),
              "folder and name are not the path's");
        if (!folder.empty() && !name.empty()) {
            const std::string joined = profilePath(folder, name, style);
            check(namePart(joined, style) == name, "a joined path names another file");
        }
    }
    // On Windows a profile that may be opened has a backup that may be made: never a stream of
    // it, nor a device.
    if (!win32NameRefusal(path))
        check(!win32NameRefusal(backupPath(path, PathStyle::Windows)),
              "an acceptable profile's backup is a stream or a device");
}

// The wildcard rule spelled out plainly: "*" any run of characters, "?" one, others equal
// without regard to case, by the same upper-casing.
bool reference(const std::u32string &pattern, std::size_t p, const std::u32string &name,
               std::size_t n, std::vector<signed char> &memo)
{
    signed char &known = memo[p * (name.size() + 1) + n];
    if (known >= 0)
        return known;
    bool match;
    if (p == pattern.size())
        match = n == name.size();
    else if (pattern[p] == U'*')
        match = reference(pattern, p + 1, name, n, memo) ||
                (n < name.size() && reference(pattern, p, name, n + 1, memo));
    else
        match = n < name.size() && (pattern[p] == U'?' || pattern[p] == name[n]) &&
                reference(pattern, p + 1, name, n + 1, memo);
    known = match;
    return match;
}

void checkWildcard(const std::string &pattern, const std::string &name)
{
    const std::u32string p = utf8::upcased(pattern), n = utf8::upcased(name);
    if (p.size() > 256 || n.size() > 256)
        return; // the reference's table grows with both
    std::vector<signed char> memo((p.size() + 1) * (n.size() + 1), -1);
    check(matchesWildcard(pattern, name) == reference(p, 0, n, 0, memo),
          "the wildcard match differs from its rule");
}

void runOne(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::string> lines =
        linesOf(std::string_view(reinterpret_cast<const char *>(data), size));
    const std::string &path = lines[0];
    checkLongPath(path);
    (void)utf16Length(path);
    checkVirtualStore(path, {lines[3], lines[4], lines[5], lines[6]});
    checkProfilePaths(path);
    checkWildcard(lines[1], lines[2]);
    checkWildcard(std::string(kProfilePattern), lines[2]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runOne(data, size);
    return 0;
}
