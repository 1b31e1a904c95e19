#pragma once

// Valve's KeyValues text format, as Steam writes `libraryfolders.vdf`: pairs of a key and
// either a string or a block of further pairs in braces. Tokens are quoted (escapes `\\`,
// `\"`, `\n`, `\t`) or bare words; `//` starts a comment; a `[$CONDITION]` after a key or a
// value is skipped.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

class KeyValuesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct KeyValues
{
    std::string key;
    std::string value;               // a pair's string; empty for a block
    std::vector<KeyValues> children; // a block's pairs, in file order
    bool isBlock = false;

    // The first pair of this block named `name`, compared without regard to ASCII case, as
    // Steam does; null when there is none.
    [[nodiscard]] const KeyValues *child(std::string_view name) const;
};

// The top-level pairs of `text`. Throws KeyValuesError, naming the line, for a text that does
// not follow the format (an unclosed quote or block, a key without a value, blocks nested
// deeper than any real file).
[[nodiscard]] std::vector<KeyValues> parseKeyValues(std::string_view text);

} // namespace veltrix
