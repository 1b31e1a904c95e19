#include "library/FolderScan.h"

#include "platform/PathText.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace veltrix {

namespace {

// Greedy matching with a return to the last "*": linear for patterns with one star.
bool matchesFolded(const std::u32string &pattern, const std::u32string &name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u32string::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            n = ++resume;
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
    return matchesFolded(utf8::upcased(pattern), utf8::upcased(name));
}

std::vector<std::string> scanFolder(const std::string &folder, std::string_view pattern)
{
    const std::u32string foldedPattern = utf8::upcased(pattern);
    std::vector<std::pair<std::u32string, std::string>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(pathFromUtf8(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = utf8FromPath(it->path().filename());
        std::u32string folded = utf8::upcased(name);
        if (matchesFolded(foldedPattern, folded))
            found.emplace_back(std::move(folded), std::move(name));
    }
    // Upper-case order, as the game's platform lists a folder; the bytes settle ties.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto &entry : found)
        names.push_back(std::move(entry.second));
    return names;
}

} // namespace veltrix
