// UTF-8 decoding, encoding and case folding, for names that compare without regard to case.

#include "platform/Utf8.h"

namespace veltrix::utf8 {

namespace {

// Decoding does not fail: next turns a byte it cannot use into one code point of the low surrogate
// range and goes on, so upcased and equalsIgnoringCase, which both loop over it, take any bytes.
// Both fold one code point to one with upcase, which uses no locale. The only state between calls
// is the position the caller holds. append does not undo next for such bytes: it writes U+FFFD for
// a surrogate.
constexpr char32_t kEscapedByteBase = 0xDC00;

constexpr bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The bytes of the sequence that `lead` starts; 1 for a byte that starts none.
constexpr std::size_t sequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Upper case of letters kept in pairs (capital at the even or the odd code point).
constexpr char32_t pairUpcase(char32_t c, bool capitalIsEven)
{
    const bool even = c % 2 == 0;
    // With capitals at even code points U+0101 gives U+0100; with capitals at odd ones U+013A
    // gives U+0139.
    return even == capitalIsEven ? c : c - 1;
}

} // namespace

char32_t next(std::string_view text, std::size_t &pos)
{
    // `pos` must be below text.size(); nothing here checks it. The cast matters where char is
    // signed: 0xC3 would be negative and pass for ASCII below.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        // The smallest code point that needs this length, so that overlong forms are refused: C0
        // AF decodes to 0x2F, below 0x80.
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    }
    // The length test comes before the loop, which therefore never reads past the end of `text`.
    bool valid = length != 0 && pos + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        valid = isContinuation(b);
        c = (c << 6) | (b & 0x3F);
    }
    // Encoded surrogates are refused too, else ED B2 80 would decode to U+DC80, the same as a
    // stray byte 0x80.
    valid = valid && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!valid) {
        // Only the lead is consumed, so the bytes after it are decoded afresh: E2 41 gives U+DCE2,
        // then "A".
        ++pos;
        return kEscapedByteBase + lead;
    }
    pos += length;
    return c;
}

std::size_t wholeLength(std::string_view text)
{
    // The last byte that is not a continuation byte, among the last three: a lead byte there
    // whose sequence is longer than what follows it is cut off.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto b = static_cast<unsigned char>(text[text.size() - back]);
        if (isContinuation(b))
            continue;
        // For "a" E2 82 the lead is found at back = 2 and needs 3 bytes, so the result is 1.
        return sequenceLength(b) > back ? text.size() - back : text.size();
    }
    return text.size();
}

void append(std::string &out, char32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t upcase(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // The gaps between these ranges hold letters outside the even-odd pairing, such as U+0131,
    // which stay as they are.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return pairUpcase(c, true);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return pairUpcase(c, false);
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return c - 0x20;
    // Final sigma shares its capital with U+03C3; subtracting 0x20 would give U+03A2, which is no
    // letter.
    if (c == 0x3C2)
        return 0x3A3;
    if (c == 0x3AC)
        return 0x386;
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 0x25;
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return pairUpcase(c, true);
    if (c >= 0x4C1 && c <= 0x4CE)
        return pairUpcase(c, false);
    if (c == 0x4CF)
        return 0x4C0;
    if (c >= 0x561 && c <= 0x586)
        return c - 0x30;
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF))
        return pairUpcase(c, true);
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 0x20;
    return c;
}

std::u32string upcased(std::string_view text)
{
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        out += upcase(next(text, pos));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (upcase(next(a, i)) != upcase(next(b, j)))
            return false;
    }
    // When one text is a prefix of the other, only one position reaches its end.
    return i == a.size() && j == b.size();
}

} // namespace veltrix::utf8
