// Windows-1252 bytes decoded into UTF-8, and the pilot name up to its first zero byte.

#include "profile/Windows1252.h"

#include <algorithm>
#include <array>

namespace veltrix {

namespace {

// Code points of bytes 0x80 to 0x9F; the other bytes are their own code point.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::string decodeWindows1252(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes)
        appendUtf8(out, (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : char32_t(b));
    return out;
}

std::string pilotNameText(std::span<const std::uint8_t> chars)
{
    const auto end = std::find(chars.begin(), chars.end(), std::uint8_t(0));
    return decodeWindows1252(chars.first(static_cast<std::size_t>(end - chars.begin())));
}

std::string pilotNameText(const PlayerProfile &profile)
{
    return pilotNameText(std::span(profile.PilotName.chars.data(), profile.PilotName.length));
}

} // namespace veltrix
