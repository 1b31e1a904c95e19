#pragma once

// UTF-8 text as the core compares it: file names, registry key names, wildcard patterns. Names
// on the game's platform compare without regard to case; these helpers give the core that rule
// on every host.

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrix::utf8 {

// Decodes the character at `pos` and moves `pos` past it. A byte that starts no valid sequence
// is one character of its own (U+DC80 to U+DCFF, as Python's "surrogateescape"), so that names
// in no valid encoding still match, compare and sort.
[[nodiscard]] char32_t next(std::string_view text, std::size_t &pos);

// The length of the longest start of `text` that does not end inside a character: the end of
// `text` cut off a sequence that more bytes could still complete.
[[nodiscard]] std::size_t wholeLength(std::string_view text);

// Appends `c` in UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void append(std::string &out, char32_t c);

// The upper-case letter of `c` where it has one (Latin, Greek, Cyrillic, Armenian, full-width
// Latin), else `c`: the simple mapping that case-insensitive names use on the game's platform.
[[nodiscard]] char32_t upcase(char32_t c);

// `text` decoded and upper-cased: a key for comparing and ordering names without case.
[[nodiscard]] std::u32string upcased(std::string_view text);

[[nodiscard]] bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace veltrix::utf8
