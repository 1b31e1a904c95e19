#include "platform/WineRegistryFile.h"

#include "platform/PathText.h"
#include "platform/ReadFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace veltrix {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstLine = "WINE REGISTRY Version 2";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string toUtf8(const std::u16string &units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        utf8::append(out, c);
    }
    return out;
}

// Wine's string escapes, read from text[pos] up to the unescaped `end`, which `pos` then
// passes. Bytes from 128 up stand for themselves (Latin-1), as Wine reads them. Nothing when
// `end` never comes.
std::optional<std::u16string> unescape(std::string_view text, std::size_t &pos, char end)
{
    std::u16string units;
    while (pos < text.size() && text[pos] != end) {
        if (text[pos] != '\\') {
            units += static_cast<char16_t>(static_cast<unsigned char>(text[pos++]));
            continue;
        }
        if (++pos == text.size())
            return std::nullopt;
        const char c = text[pos];
        static constexpr std::string_view kLetters = "abefnrtv";
        static constexpr std::array<char16_t, 8> kControls = {7, 8, 27, 12, 10, 13, 9, 11};
        if (const auto letter = kLetters.find(c); letter != std::string_view::npos) {
            units += kControls[letter];
            ++pos;
        } else if (c == 'x') {
            ++pos;
            char16_t unit = 0;
            int digits = 0;
            for (; digits < 4 && pos < text.size() && hexDigit(text[pos]) >= 0; ++digits)
                unit = static_cast<char16_t>(unit * 16 + hexDigit(text[pos++]));
            units += digits == 0 ? u'x' : unit;
        } else if (c >= '0' && c <= '7') {
            char16_t unit = 0;
            for (int digits = 0;
                 digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7'; ++digits)
                unit = static_cast<char16_t>(unit * 8 + (text[pos++] - '0'));
            units += unit;
        } else {
            units += static_cast<char16_t>(static_cast<unsigned char>(c));
            ++pos;
        }
    }
    if (pos == text.size())
        return std::nullopt;
    ++pos;
    return units;
}

// Comma-separated hex bytes, as the hex forms write them.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    text = trimmed(text);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        if (item.empty() || item.size() > 2)
            return std::nullopt;
        int byte = 0;
        for (const char c : item) {
            if (hexDigit(c) < 0)
                return std::nullopt;
            byte = byte * 16 + hexDigit(c);
        }
        bytes.push_back(static_cast<std::uint8_t>(byte));
        if (comma == std::string_view::npos)
            break;
        text = trimmed(text.substr(comma + 1));
    }
    return bytes;
}

std::string typeName(unsigned long type)
{
    switch (type) {
    case 0:
        return "REG_NONE";
    case 1:
        return "REG_SZ";
    case 2:
        return "REG_EXPAND_SZ";
    case 3:
        return "REG_BINARY";
    case 4:
        return "REG_DWORD";
    case 5:
        return "REG_DWORD_BIG_ENDIAN";
    case 6:
        return "REG_LINK";
    case 7:
        return "REG_MULTI_SZ";
    case 11:
        return "REG_QWORD";
    default:
        return "registry type " + std::to_string(type);
    }
}

struct Value
{
    bool isString = false;
    std::string text;
    std::string typeName;
};

std::string untilZero(const std::u16string &units)
{
    return toUtf8(units.substr(0, units.find(u'\0')));
}

// The data of a value, from just after its "=". `more` supplies the continuation lines of the
// hex forms. Nothing for data Wine would refuse.
template<typename NextLine> std::optional<Value> parseData(std::string_view data, NextLine &&more)
{
    const auto stringOf = [](std::string_view quoted, unsigned long type) -> std::optional<Value> {
        std::size_t pos = 1;
        const auto units = unescape(quoted, pos, '"');
        if (!units)
            return std::nullopt;
        if (type == 7)
            return Value{false, {}, typeName(type)};
        return Value{true, untilZero(*units), typeName(type)};
    };
    if (data.starts_with('"'))
        return stringOf(data, 1);
    if (data.starts_with("str:\""))
        return stringOf(data.substr(4), 1);
    if (data.starts_with("str(2):\""))
        return stringOf(data.substr(7), 2);
    if (data.starts_with("str(7):\""))
        return stringOf(data.substr(7), 7);
    if (data.starts_with("dword:"))
        return Value{false, {}, typeName(4)};

    unsigned long type = 3;
    if (data.starts_with("hex:")) {
        data.remove_prefix(4);
    } else if (data.starts_with("hex(")) {
        data.remove_prefix(4);
        const std::size_t close = data.find("):");
        if (close == 0 || close == std::string_view::npos || close > 8)
            return std::nullopt;
        type = 0;
        for (const char c : data.substr(0, close)) {
            if (hexDigit(c) < 0)
                return std::nullopt;
            type = type * 16 + static_cast<unsigned long>(hexDigit(c));
        }
        data.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }

    std::string all;
    std::string_view part = trimmed(data);
    while (part.ends_with('\\')) {
        part.remove_suffix(1);
        all += part;
        const std::optional<std::string_view> next = more();
        part = next ? trimmed(*next) : std::string_view();
    }
    all += part;
    const auto bytes = parseHexBytes(all);
    if (!bytes)
        return std::nullopt;
    if (type != 1 && type != 2)
        return Value{false, {}, typeName(type)};
    // A string Wine could not write in its string form (no final zero): UTF-16LE bytes.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2)
        units += static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
    return Value{true, untilZero(units), typeName(type)};
}

std::vector<std::string> keyParts(std::string_view key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        const std::size_t end = std::min(key.find('\\', start), key.size());
        if (end > start)
            parts.emplace_back(key.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string> &parts)
{
    std::string out;
    for (const std::string &part : parts)
        out += (out.empty() ? "" : "\\") + part;
    return out;
}

// ---- Finding the lines that can matter without reading every line

// Bytes kept zero after the data, so that the mark search may read a block and a needle past
// its end.
constexpr std::size_t kNeedleMax = 48;
constexpr std::size_t kPad = 64 + kNeedleMax + 16;
constexpr std::size_t kChunk = std::size_t(1) << 17;

unsigned char lowered(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

// A mark is a place where a line may be a section that has to be looked at: the needle (a
// part of the wanted key, in any case), or a backslash escape other than an escaped backslash
// (an escape may spell any character of a key name). A section with neither cannot name the
// key or a key below it.
bool isMark(const unsigned char *b, std::size_t j, std::size_t end, std::string_view needle)
{
    if (b[j] == '\\') {
        // Only an odd run of backslashes ends in an escape; one before a line end spoils the
        // line, and an escaped control character is in no key name.
        std::size_t first = j;
        while (b[first - 1] == '\\')
            --first;
        std::size_t last = j;
        while (last + 1 < end && b[last + 1] == '\\')
            ++last;
        const unsigned char after = last + 1 < end ? b[last + 1] : '\n';
        return (last - first) % 2 == 0 && after != '\n' && after != '\r';
    }
    if (j + needle.size() > end)
        return false;
    for (std::size_t k = 0; k < needle.size(); ++k) {
        if (lowered(b[j + k]) != static_cast<unsigned char>(needle[k]))
            return false;
    }
    return true;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Candidate bits of one 64-byte block at b[i]: backslashes whose run is not an escaped
// backslash, and the needle's first and last letters at the right distance.
// Always inlined, so that it takes the instruction set of the function it is inlined into.
template<typename Masks>
__attribute__((always_inline)) inline std::size_t
markKernel(const unsigned char *b, std::size_t from, std::size_t to, std::size_t end,
           std::string_view needle)
{
    const std::size_t last = needle.size() - 1;
    const auto first = static_cast<char>(needle.front() | 0x20);
    const auto final = static_cast<char>(needle.back() | 0x20);
    for (std::size_t i = from; i < to; i += 64) {
        const std::uint64_t slash = Masks::equal(b + i, '\\');
        const std::uint64_t before = (slash << 1) | std::uint64_t(b[i - 1] == '\\');
        const std::uint64_t after = (slash >> 1) | (std::uint64_t(b[i + 64] == '\\') << 63);
        // A run of exactly two is one escaped backslash: its ends differ in one neighbour.
        const std::uint64_t odd = slash & ~(before ^ after);
        const std::uint64_t letters =
            Masks::folded(b + i, first) & Masks::folded(b + i + last, final);
        for (std::uint64_t m = odd | letters; m != 0; m &= m - 1) {
            const std::size_t j = i + std::size_t(__builtin_ctzll(m));
            if (j >= to)
                return to;
            if (isMark(b, j, end, needle))
                return j;
        }
    }
    return to;
}

struct Sse2Masks
{
    static std::uint64_t equal(const unsigned char *p, char c)
    {
        const __m128i v = _mm_set1_epi8(c);
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            m |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, v)))) << (16 * k);
        }
        return m;
    }
    static std::uint64_t folded(const unsigned char *p, char c)
    {
        const __m128i v = _mm_set1_epi8(c);
        const __m128i lower = _mm_set1_epi8(0x20);
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i x =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k)), lower);
            m |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, v)))) << (16 * k);
        }
        return m;
    }
};

struct Avx2Masks
{
    __attribute__((target("avx2"))) static std::uint64_t half(__m256i x, __m256i v)
    {
        return std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, v)));
    }
    __attribute__((target("avx2"))) static std::uint64_t equal(const unsigned char *p, char c)
    {
        const __m256i v = _mm256_set1_epi8(c);
        return half(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), v) |
               half(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)), v) << 32;
    }
    __attribute__((target("avx2"))) static std::uint64_t folded(const unsigned char *p, char c)
    {
        const __m256i v = _mm256_set1_epi8(c);
        const __m256i lower = _mm256_set1_epi8(0x20);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        return half(_mm256_or_si256(low, lower), v) | half(_mm256_or_si256(high, lower), v) << 32;
    }
};

__attribute__((target("avx2"))) std::size_t markAvx2(const unsigned char *b, std::size_t from,
                                                     std::size_t to, std::size_t end,
                                                     std::string_view needle)
{
    return markKernel<Avx2Masks>(b, from, to, end, needle);
}
#endif

// The first mark in [from, to), or `to`. b[from - 1] and kPad bytes past `to` are readable.
std::size_t nextMark(const unsigned char *b, std::size_t from, std::size_t to, std::size_t end,
                     std::string_view needle)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? markAvx2(b, from, to, end, needle)
                : markKernel<Sse2Masks>(b, from, to, end, needle);
#else
    for (std::size_t j = from; j < to; ++j) {
        if ((b[j] == '\\' || lowered(b[j]) == static_cast<unsigned char>(needle.front())) &&
            isMark(b, j, end, needle))
            return j;
    }
    return to;
#endif
}

// The file read in chunks into one buffer that keeps only what is still to be looked at: the
// lines one by one, or a jump over the lines that hold no mark.
class RegistryText
{
public:
    explicit RegistryText(std::FILE *in) : m_in(in), m_buf(2 * kChunk + kPad) { m_buf[0] = '\n'; }

    [[nodiscard]] bool failed() const { return std::ferror(m_in) != 0; }

    // The next line without its '\n', valid until the next call; nothing at the end.
    std::optional<std::string_view> line()
    {
        std::size_t searched = m_pos;
        for (;;) {
            const void *nl = std::memchr(m_buf.data() + searched, '\n', m_end - searched);
            if (nl) {
                const std::size_t at =
                    std::size_t(static_cast<const unsigned char *>(nl) - m_buf.data());
                const std::string_view text(reinterpret_cast<const char *>(m_buf.data()) + m_pos,
                                            at - m_pos);
                m_pos = at + 1;
                return text;
            }
            const std::size_t offset = m_end - m_pos;
            if (!more()) {
                if (m_pos == m_end)
                    return std::nullopt;
                const std::string_view text(reinterpret_cast<const char *>(m_buf.data()) + m_pos,
                                            m_end - m_pos);
                m_pos = m_end;
                return text;
            }
            searched = m_pos + offset;
        }
    }

    // Passes over the lines that hold no mark of `needle` (lower case, plain ASCII). False at
    // the end of the file.
    bool skipToMark(std::string_view needle)
    {
        std::size_t scan = m_pos;
        for (;;) {
            const bool whole = m_eof;
            const std::size_t to =
                whole ? m_end : std::max(scan, m_end - std::min(m_end, needle.size() + 1));
            if (to > scan) {
                const std::size_t mark = nextMark(m_buf.data(), scan, to, m_end, needle);
                if (mark < to) {
                    m_pos = lineStart(mark);
                    return true;
                }
                scan = to;
            }
            if (whole) {
                m_pos = m_end;
                return false;
            }
            m_pos = lineStart(scan);
            const std::size_t offset = scan - m_pos;
            more();
            scan = m_pos + offset;
        }
    }

private:
    std::size_t lineStart(std::size_t at) const
    {
        for (std::size_t i = at; i > m_pos; --i) {
            if (m_buf[i - 1] == '\n')
                return i;
        }
        return m_pos;
    }

    // Reads the next chunk behind what is kept; false when the file has no more.
    bool more()
    {
        if (m_eof)
            return false;
        if (m_buf.size() - kPad - m_end < kChunk) {
            std::memmove(m_buf.data() + 1, m_buf.data() + m_pos, m_end - m_pos);
            m_end -= m_pos - 1;
            m_pos = 1;
            if (m_buf.size() - kPad - m_end < kChunk)
                m_buf.resize(2 * m_buf.size());
        }
        const std::size_t room = m_buf.size() - kPad - m_end;
        const std::size_t got = std::fread(m_buf.data() + m_end, 1, room, m_in);
        m_end += got;
        std::memset(m_buf.data() + m_end, 0, kPad);
        if (got < room)
            m_eof = true;
        return got > 0;
    }

    std::FILE *m_in;
    std::vector<unsigned char> m_buf; // [0] a line end before the data; kPad zeros after it
    std::size_t m_pos = 1;            // start of the next line
    std::size_t m_end = 1;
    bool m_eof = false;
};

// One key looked for, in one branch.
struct Wanted
{
    RegistryBranch branch = RegistryBranch::Plain;
    std::string keyPath;
    std::u32string folded;
    std::optional<std::string> valueName; // nothing: every value
    bool keyFound = false;
    std::vector<std::pair<std::string, Value>> values; // in file order
};

Wanted wanted(RegistryBranch branch, const std::vector<std::string> &parts,
              std::optional<std::string> valueName)
{
    const std::string path = joined(parts);
    return {branch, path, utf8::upcased(path), std::move(valueName), false, {}};
}

// The plain and, below Software, the Wow6432Node branch of `key`.
std::vector<Wanted> bothBranches(std::string_view key, const std::optional<std::string> &valueName)
{
    std::vector<std::string> parts = keyParts(key);
    std::vector<Wanted> out{wanted(RegistryBranch::Plain, parts, valueName)};
    if (!parts.empty() && utf8::equalsIgnoringCase(parts.front(), "Software")) {
        parts.insert(parts.begin() + 1, "Wow6432Node");
        out.push_back(wanted(RegistryBranch::Wow6432Node, parts, valueName));
    }
    return out;
}

// The part of `key` to look for in the raw bytes: the longest one that Wine writes as it
// stands, lowered. Empty when there is none: then every line is read.
std::string needleOf(std::string_view key)
{
    std::string best;
    for (const std::string &part : keyParts(key)) {
        const bool plain = std::all_of(part.begin(), part.end(),
                                       [](char c) { return c >= 0x20 && c <= 0x7E && c != ']'; });
        if (plain && part.size() > best.size())
            best = part;
    }
    best.resize(std::min(best.size(), kNeedleMax));
    for (char &c : best)
        c = static_cast<char>(lowered(static_cast<unsigned char>(c)));
    return best;
}

struct Scan
{
    WineRegistrySearch::File file = WineRegistrySearch::File::Read;
    std::string problem;
    bool win64 = false;
};

// Reads `path` for the keys of `keys`, as Wine reads it line by line, but jumps over the
// lines that cannot be a section of them (`needle` empty: reads every line).
Scan scanRegistry(const fs::path &path, std::vector<Wanted> &keys, std::string_view needle)
{
    Scan scan;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        scan.file = WineRegistrySearch::File::Missing;
        scan.problem = "no such file";
        return scan;
    }
    if (ec || status.type() != fs::file_type::regular) {
        scan.file = WineRegistrySearch::File::Unreadable;
        scan.problem = ec ? ec.message() : "not a regular file";
        return scan;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(openForReading(path), &std::fclose);
    std::FILE *in = file.get();
    if (!in) {
        scan.file = WineRegistrySearch::File::Unreadable;
        scan.problem = "cannot be opened";
        return scan;
    }
    try {
        RegistryText text(in);
        const auto nextLine = [&text] { return text.line(); };
        const std::optional<std::string_view> first = text.line();
        if (!first || trimmed(*first) != kFirstLine) {
            scan.file = WineRegistrySearch::File::Damaged;
            scan.problem = "not a Wine registry file";
            return scan;
        }
        bool anySection = false;
        Wanted *section = nullptr;
        for (;;) {
            // Outside the wanted sections only a section line can matter, and only one with a
            // mark; before the first section, an #arch line.
            if (anySection && !section && !needle.empty() && !text.skipToMark(needle))
                break;
            const std::optional<std::string_view> next = text.line();
            if (!next)
                break;
            const std::string_view line = trimmed(*next);
            if (line.empty())
                continue;
            if (line.front() == '[') {
                anySection = true;
                section = nullptr;
                std::size_t pos = 1;
                const auto name = unescape(line, pos, ']');
                if (!name)
                    continue;
                const std::u32string folded = utf8::upcased(joined(keyParts(toUtf8(*name))));
                for (Wanted &k : keys) {
                    if (folded == k.folded) {
                        k.keyFound = true;
                        section = &k;
                    } else if (folded.size() > k.folded.size() && folded.starts_with(k.folded) &&
                               folded[k.folded.size()] == U'\\') {
                        k.keyFound = true;
                    }
                }
            } else if (line.starts_with("#arch=") && !anySection) {
                scan.win64 = trimmed(line.substr(6)) == "win64";
            } else if (section && (line.front() == '"' || line.front() == '@')) {
                std::size_t pos = 1;
                std::string name;
                if (line.front() == '"') {
                    const auto units = unescape(line, pos, '"');
                    if (!units)
                        continue;
                    name = toUtf8(*units);
                }
                std::string_view rest = trimmed(line.substr(pos));
                if (!rest.starts_with('='))
                    continue;
                rest = trimmed(rest.substr(1));
                // The data may run on over further lines: nothing of this line is used after.
                const bool ours =
                    !section->valueName || utf8::equalsIgnoringCase(name, *section->valueName);
                if (auto value = parseData(rest, nextLine); value && ours)
                    section->values.emplace_back(std::move(name), std::move(*value));
            }
        }
        if (text.failed()) {
            scan.file = WineRegistrySearch::File::Unreadable;
            scan.problem = "read failed";
        }
    } catch (const std::exception &e) { // out of memory on an absurd line
        scan.file = WineRegistrySearch::File::Damaged;
        scan.problem = e.what();
    }
    return scan;
}

// The key of `keys` that a 32-bit program sees: in a 64-bit prefix the Wow6432Node branch first.
const Wanted *seenKey(const std::vector<Wanted> &keys, bool win64)
{
    const Wanted *found = nullptr;
    for (const Wanted &k : keys) {
        if (k.keyFound && (!found || (win64 && k.branch == RegistryBranch::Wow6432Node)))
            found = &k;
    }
    return found;
}

const Value *lastValue(const Wanted *key, std::string_view name)
{
    if (!key)
        return nullptr;
    const Value *found = nullptr;
    for (const auto &[n, v] : key->values) {
        if (utf8::equalsIgnoringCase(n, name))
            found = &v;
    }
    return found;
}

using Variables = std::vector<std::pair<std::u32string, std::string>>;

void setVariable(Variables &variables, std::string_view name, std::string text)
{
    const std::u32string key = utf8::upcased(name);
    for (auto &[n, t] : variables) {
        if (n == key) {
            t = std::move(text);
            return;
        }
    }
    variables.emplace_back(key, std::move(text));
}

// %NAME% replaced by the variable's text, the name without regard to case; a name that is not
// set stays as it is written, as Windows leaves it.
std::string expanded(std::string_view text, const Variables &variables)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        const std::u32string name = utf8::upcased(text.substr(open + 1, close - open - 1));
        const auto set = std::find_if(variables.begin(), variables.end(),
                                      [&](const auto &v) { return v.first == name; });
        if (set != variables.end() && !name.empty()) {
            out += set->second;
            pos = close + 1;
        } else {
            out += text.substr(open, close - open);
            pos = close;
        }
    }
    return out;
}

// The variables a program of the prefix starts with, as far as a registry path uses them: the
// system environment of the Session Manager, the folders of CurrentVersion in the view of a
// 32-bit program, and the Windows folder. Their own references are expanded too.
Variables prefixEnvironment(const fs::path &path)
{
    std::vector<Wanted> keys = bothBranches("Software\\Microsoft\\Windows\\CurrentVersion", {});
    keys.push_back(
        wanted(RegistryBranch::Plain,
               keyParts("System\\CurrentControlSet\\Control\\Session Manager\\Environment"), {}));
    const Scan scan = scanRegistry(path, keys, {});
    Variables variables{{U"SYSTEMDRIVE", "C:"}, {U"SYSTEMROOT", "C:\\windows"}};
    const std::vector<Wanted> versions(keys.begin(), keys.begin() + 2);
    const Wanted *seen = seenKey(versions, scan.win64);
    const Wanted *plain = keys[0].keyFound ? &keys[0] : nullptr;
    const auto folder = [&](const Wanted *key, std::string_view value, std::string_view name) {
        if (const Value *v = lastValue(key, value); v && v->isString)
            setVariable(variables, name, v->text);
    };
    folder(seen, "ProgramFilesDir", "ProgramFiles");
    folder(seen, "CommonFilesDir", "CommonProgramFiles");
    if (scan.win64) {
        folder(plain, "ProgramFilesDir (x86)", "ProgramFiles(x86)");
        folder(plain, "CommonFilesDir (x86)", "CommonProgramFiles(x86)");
        folder(plain, "ProgramFilesDir", "ProgramW6432");
        folder(plain, "CommonFilesDir", "CommonProgramW6432");
    }
    const Wanted &environment = keys[2];
    for (const auto &[name, value] : environment.values) {
        if (value.isString)
            setVariable(variables, name, value.text);
    }
    // windir is %SystemRoot%, TEMP is %SystemRoot%\temp: a few rounds resolve such chains.
    for (int round = 0; round < 4; ++round) {
        for (auto &[name, text] : variables)
            text = expanded(text, variables);
    }
    return variables;
}

} // namespace

WineRegistrySearch searchWineRegistry(const std::string &file, const std::string &key,
                                      const std::string &valueName)
{
    WineRegistrySearch result;
    const fs::path path = pathFromUtf8(file);
    std::vector<Wanted> keys = bothBranches(key, valueName);
    const Scan scan = scanRegistry(path, keys, needleOf(key));
    result.file = scan.file;
    result.problem = scan.problem;
    if (scan.file != WineRegistrySearch::File::Read)
        return result;

    const Wanted *found = seenKey(keys, scan.win64);
    if (!found)
        return result;
    result.keyFound = true;
    result.branch = found->branch;
    result.keyPath = found->keyPath;
    if (found->values.empty())
        return result;
    const Value &value = found->values.back().second;
    result.valueFound = true;
    result.valueIsString = value.isString;
    result.text = value.text;
    result.typeName = value.typeName;
    if (value.isString && value.typeName == "REG_EXPAND_SZ") {
        result.storedText = value.text;
        result.text = expanded(value.text, prefixEnvironment(path));
    }
    return result;
}

} // namespace veltrix
