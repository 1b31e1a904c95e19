#pragma once

// File names as the commands show them, without Qt: a name as given turned into the absolute
// path that messages name, and into the Unicode text that JSON holds. Names are the bytes the
// system gives (UTF-8 on Windows).

#include <string>
#include <string_view>

namespace cli {

// The absolute form of `path`, with "." and ".." and doubled separators taken out, as
// std::filesystem's absolute() and lexically_normal() give it; `path` itself where it has none.
// The working folder is asked for once: the command line's names all mean the one it started in.
[[nodiscard]] std::string absoluteName(std::string_view path);

// `bytes` as UTF-8 text that holds only Unicode: each byte that starts no valid sequence
// becomes U+FFFD, as Qt's decoder counts them.
[[nodiscard]] std::string unicodeText(std::string_view bytes);

} // namespace cli
