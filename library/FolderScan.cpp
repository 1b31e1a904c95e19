// The folder scan: names matched against a wildcard as on the game's platform, and a folder's
// matching entries listed in order.

#include "library/FolderScan.h"

#include "platform/FolderMatch.h"
#include "platform/PathText.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace veltrix {

namespace {

// Greedy matching with a return to the last "*" (linear for patterns with one star), on the
// name's UTF-8 as it stands, so that a scan upper-cases only the names that match.
bool matchesFolded(const std::u32string &pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u32string::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        std::size_t after = n;
        const char32_t c = utf8::upcase(utf8::next(name, after));
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == c)) {
            ++p;
            n = after;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            (void)utf8::next(name, resume);
            n = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name)
{
    return matchesFolded(utf8::upcased(pattern), name);
}

std::vector<std::string> scanFolder(const std::string &folder, std::string_view pattern)
{
    std::vector<std::pair<std::u32string, std::string>> found;
#ifdef _WIN32
    // The file system's own rules, whatever they are (a "?" before the dot may match nothing).
    for (std::string &name : systemMatches(folder, pattern))
        found.emplace_back(utf8::upcased(name), std::move(name));
#else
    const std::u32string foldedPattern = utf8::upcased(pattern);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(pathFromUtf8(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = utf8FromPath(it->path().filename());
        if (matchesFolded(foldedPattern, name))
            found.emplace_back(utf8::upcased(name), std::move(name));
    }
#endif
    // Upper-case order, as the game's platform lists a folder; the bytes settle ties.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto &entry : found)
        names.push_back(std::move(entry.second));
    return names;
}

} // namespace veltrix
