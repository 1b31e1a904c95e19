// The registry file reader as it was before it learnt to jump over sections: it decodes every
// section line. The tests compare the reader with it; it is not part of the program.

#include "WineRegistryReference.h"

#include "platform/PathText.h"
#include "platform/Utf8.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace veltrix::reference {

namespace {

namespace fs = std::filesystem;

// Compared with the whole trimmed first line, so a carriage return at its end does no harm but
// further text does.
constexpr std::string_view kFirstLine = "WINE REGISTRY Version 2";

// A fixed set, independent of the locale. Unlike std::isspace it may be given a negative char,
// which bytes from 128 up are where char is signed.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Returns -1 for anything else, so callers test the sign before using the digit.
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

// The result points into the caller's buffer and is good only as long as that buffer is left
// alone, which matters for views of the current line.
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
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600. A surrogate without its partner skips this and is passed on as it is.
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
            // The step through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char
            // would be extended to 0xFFE9.
            units += static_cast<char16_t>(static_cast<unsigned char>(text[pos++]));
            continue;
        }
        // A backslash as the very last character has nothing to escape, and `end` can no longer
        // come.
        if (++pos == text.size())
            return std::nullopt;
        const char c = text[pos];
        // The two tables go together by position: 'n' is at index 4 in the letters, and index 4 of
        // the controls is 10, the line feed.
        static constexpr std::string_view kLetters = "abefnrtv";
        static constexpr std::array<char16_t, 8> kControls = {7, 8, 27, 12, 10, 13, 9, 11};
        if (const auto letter = kLetters.find(c); letter != std::string_view::npos) {
            units += kControls[letter];
            ++pos;
        } else if (c == 'x') {
            ++pos;
            char16_t unit = 0;
            int digits = 0;
            // Takes four digits at most and stops early at the first other character: "\x00411"
            // gives 'A' and then a plain '1', and "\x41g" gives 'A' and 'g'.
            for (; digits < 4 && pos < text.size() && hexDigit(text[pos]) >= 0; ++digits)
                unit = static_cast<char16_t>(unit * 16 + hexDigit(text[pos++]));
            // With no digit after it, the x stands for itself.
            units += digits == 0 ? u'x' : unit;
        } else if (c >= '0' && c <= '7') {
            // Up to three octal digits, so the largest value is 511. "\0" yields a zero unit, at
            // which untilZero later cuts the text.
            char16_t unit = 0;
            for (int digits = 0;
                 digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7'; ++digits)
                unit = static_cast<char16_t>(unit * 8 + (text[pos++] - '0'));
            units += unit;
        } else {
            // Any other escaped character stands for itself. This is how a backslash, a quote or a
            // closing bracket gets into the text without ending it.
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
        // An empty item between commas is refused, as in "01,,02". A comma at the very end is
        // accepted, because the loop stops once nothing follows it; empty text gives no bytes,
        // which is valid too.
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

// When `isString` is false, `text` stays empty and only the type is known.
struct Value
{
    bool isString = false;
    std::string text;
    RegistryType type = RegistryType::None;
};

std::string untilZero(const std::u16string &units)
{
    // Without a zero, find returns npos and substr keeps everything.
    return toUtf8(units.substr(0, units.find(u'\0')));
}

// The data of a value, from just after its "=". `more` supplies the continuation lines of the
// hex forms. Nothing for data Wine would refuse.
template<typename NextLine> std::optional<Value> parseData(std::string_view data, NextLine &&more)
{
    // `quoted` starts with its opening quote, hence the position 1. Whatever follows the closing
    // quote is ignored.
    const auto stringOf = [](std::string_view quoted, unsigned long type) -> std::optional<Value> {
        std::size_t pos = 1;
        const auto units = unescape(quoted, pos, '"');
        if (!units)
            return std::nullopt;
        // For type 7 the string only has to be properly closed; its text is not handed on.
        if (type == 7)
            return Value{false, {}, static_cast<RegistryType>(type)};
        return Value{true, untilZero(*units), static_cast<RegistryType>(type)};
    };
    if (data.starts_with('"'))
        return stringOf(data, 1);
    if (data.starts_with("str:\""))
        return stringOf(data.substr(4), 1);
    // Seven characters are removed, not eight, so that the quote stays in front for stringOf.
    if (data.starts_with("str(2):\""))
        return stringOf(data.substr(7), 2);
    if (data.starts_with("str(7):\""))
        return stringOf(data.substr(7), 7);
    // Only the type is reported; the digits are not read.
    if (data.starts_with("dword:"))
        return Value{false, {}, static_cast<RegistryType>(4)};

    unsigned long type = 3;
    if (data.starts_with("hex:")) {
        data.remove_prefix(4);
    } else if (data.starts_with("hex(")) {
        data.remove_prefix(4);
        const std::size_t close = data.find("):");
        // `close` is also the number of digits of the type: none is refused, and eight at most
        // keep the number within 32 bits.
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
        // The part must be copied before the next line is fetched, since fetching overwrites the
        // buffer it points into. "01,\" followed by "02,03" becomes "01,02,03". If the file ends
        // instead, the next part is empty and the loop stops.
        all += part;
        const std::optional<std::string_view> next = more();
        part = next ? trimmed(*next) : std::string_view();
    }
    all += part;
    const auto bytes = parseHexBytes(all);
    if (!bytes)
        return std::nullopt;
    // Checked after the bytes are parsed, so malformed hex is refused for the other types as well.
    if (type != 1 && type != 2)
        return Value{false, {}, static_cast<RegistryType>(type)};
    // A string Wine could not write in its string form (no final zero): UTF-16LE bytes.
    std::u16string units;
    // Low byte first: 41,00 gives 0x0041. An odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2)
        units += static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
    return Value{true, untilZero(units), static_cast<RegistryType>(type)};
}

// Empty parts are left out, so leading, trailing and doubled backslashes make no difference.
// Joining the parts again therefore gives one uniform spelling of a key.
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

// `keyPath` keeps the caller's spelling for the result, while `folded` is its upper-case form for
// comparing. `keyFound` can be true without a value.
struct Branch
{
    RegistryBranch branch;
    std::string keyPath;
    std::u32string folded;
    bool keyFound = false;
    std::optional<Value> value;
};

} // namespace

// Reads the file once, gathers what it finds for each candidate key, and picks the candidate only
// at the end, when the order of preference is settled.
WineRegistrySearch searchWineRegistry(const std::string &file, const std::string &key,
                                      const std::string &valueName)
{
    WineRegistrySearch result;
    const fs::path path = pathFromUtf8(file);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Has to come before the test of `ec`, which may be set for a missing file too and would turn
    // it into an unreadable one.
    if (status.type() == fs::file_type::not_found) {
        result.file = WineRegistrySearch::File::Missing;
        result.problem = "no such file";
        return result;
    }
    if (ec || status.type() != fs::file_type::regular) {
        result.file = WineRegistrySearch::File::Unreadable;
        result.problem = ec ? ec.message() : "not a regular file";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.file = WineRegistrySearch::File::Unreadable;
        result.problem = "cannot be opened";
        return result;
    }

    std::vector<std::string> parts = keyParts(key);
    std::vector<Branch> branches;
    branches.push_back(
        {RegistryBranch::Plain, joined(parts), utf8::upcased(joined(parts)), false, {}});
    if (!parts.empty() && utf8::equalsIgnoringCase(parts.front(), "Software")) {
        // Placed right after the first part: "Software\A" becomes "Software\Wow6432Node\A".
        parts.insert(parts.begin() + 1, "Wow6432Node");
        branches.push_back(
            {RegistryBranch::Wow6432Node, joined(parts), utf8::upcased(joined(parts)), false, {}});
    }

    std::string line;
    // Each call overwrites `line`, so every view of the previous line becomes invalid.
    const auto nextLine = [&]() -> std::optional<std::string_view> {
        if (!std::getline(in, line))
            return std::nullopt;
        return std::string_view(line);
    };
    try {
        if (!nextLine() || trimmed(line) != kFirstLine) {
            result.file = WineRegistrySearch::File::Damaged;
            result.problem = "not a Wine registry file";
            return result;
        }
        bool win64 = false;
        bool anySection = false;
        // Points into `branches`, which therefore must not grow or be reordered while lines are
        // read. Null means that the values being read belong to no key sought.
        Branch *section = nullptr;
        while (nextLine()) {
            std::string_view text = trimmed(line);
            if (text.empty())
                continue;
            if (text.front() == '[') {
                anySection = true;
                // Reset before the name is decoded, so that the values below an unreadable section
                // header are not credited to the section before it.
                section = nullptr;
                std::size_t pos = 1;
                const auto name = unescape(text, pos, ']');
                if (!name)
                    continue;
                // Brought to the same form as `folded` in the branches, so case and surplus
                // backslashes do not count.
                const std::u32string folded = utf8::upcased(joined(keyParts(toUtf8(*name))));
                for (Branch &b : branches) {
                    if (folded == b.folded) {
                        b.keyFound = true;
                        section = &b;
                    } else if (folded.size() > b.folded.size() && folded.starts_with(b.folded) &&
                               folded[b.folded.size()] == U'\\') {
                        // A section below the key proves that the key exists, but its values are
                        // not the key's, so `section` stays as it is. The separator is required:
                        // "SOFTWARE\AB" says nothing about "SOFTWARE\A".
                        b.keyFound = true;
                    }
                }
            } else if (text.starts_with("#arch=") && !anySection) {
                win64 = trimmed(text.substr(6)) == "win64";
            } else if (section && (text.front() == '"' || text.front() == '@')) {
                // An '@' line is the key's default value: its name stays empty, and position 1 is
                // already past the sign.
                std::size_t pos = 1;
                std::string name;
                if (text.front() == '"') {
                    const auto units = unescape(text, pos, '"');
                    if (!units)
                        continue;
                    name = toUtf8(*units);
                }
                std::string_view rest = trimmed(text.substr(pos));
                if (!rest.starts_with('='))
                    continue;
                rest = trimmed(rest.substr(1));
                // The data may run on over further lines, read into `line`: nothing of the
                // current line is used after this.
                const bool ours = utf8::equalsIgnoringCase(name, valueName);
                // Called for values of other names too, which takes the reader past their
                // continuation lines. A later valid entry of the same name replaces an earlier
                // one, while refused data leaves the earlier one in place.
                if (auto value = parseData(rest, nextLine); value && ours)
                    section->value = std::move(value);
            }
        }
        // getline fails alike at the end of the file and on a read error; only the latter sets
        // bad().
        if (in.bad()) {
            result.file = WineRegistrySearch::File::Unreadable;
            result.problem = "read failed";
            return result;
        }
        // In a win64 file the Wow6432Node key is to be preferred. The swap waits until reading is
        // over because `section` points into the vector.
        if (win64 && branches.size() == 2)
            std::swap(branches[0], branches[1]);
    } catch (const std::exception &e) { // out of memory on an absurd line
        result.file = WineRegistrySearch::File::Damaged;
        result.problem = e.what();
        return result;
    }

    // The first branch whose key exists decides, even if it lacks the value; the other is then not
    // asked. So `keyFound` may be true with `valueFound` left unset.
    for (const Branch &b : branches) {
        if (!b.keyFound)
            continue;
        result.keyFound = true;
        result.branch = b.branch;
        result.keyPath = b.keyPath;
        if (b.value) {
            result.valueFound = true;
            result.valueIsString = b.value->isString;
            result.text = b.value->text;
            result.type = b.value->type;
        }
        break;
    }
    return result;
}

} // namespace veltrix::reference
