#pragma once

// Listing a folder's profiles: the entries whose names match a wildcard as the game's platform
// matches them, without regard to case.

#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

inline constexpr std::string_view kProfilePattern = "Player_??.sav";

// Whether `name` matches the wildcard `pattern` as names match on the game's platform: without
// regard to case, "?" exactly one character (one UTF-8 code point), "*" any run of them.
[[nodiscard]] bool matchesWildcard(std::string_view pattern, std::string_view name);

// The names (without folder) of all entries of `folder` that match `pattern` (on Windows as the
// system's own wildcard search matches them, elsewhere by matchesWildcard()), of every kind,
// folders and hidden files included, ordered by name without regard to case. A folder that is
// missing or cannot be read gives what could be read, usually nothing; this is no error.
// Entries are only listed, never examined one by one, so that large folders stay fast.
[[nodiscard]] std::vector<std::string> scanFolder(const std::string &folder,
                                                  std::string_view pattern = kProfilePattern);

} // namespace veltrix
