// The search of a Wine registry file for a key and its value: the section scan over the lines
// that RegistryMarks finds, decoding Wine's escapes and value data on those lines only, and
// %NAME% expansion of a REG_EXPAND_SZ value from the prefix's own environment.

#include "platform/WineRegistryFile.h"

#include "platform/LongPath.h"
#include "platform/PathText.h"
#include "platform/ReadFile.h"
#include "platform/RegistryMarks.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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

struct Value
{
    RegistryType type = RegistryType::None;
    std::string text;     // a string's, up to its first zero character
    bool tooLong = false; // a string longer than Windows holds: no text

    [[nodiscard]] bool isString() const { return isStringType(type); }
};

// A string value of `type` from its UTF-16 units: up to the first zero, and only as long as
// Windows holds a string.
Value stringValue(RegistryType type, const std::u16string &units)
{
    const std::size_t length = std::min(units.find(u'\0'), units.size());
    if (length > kMaxExpandedLength)
        return Value{type, {}, true};
    return Value{type, toUtf8(units.substr(0, length)), false};
}

// The data of a value, from just after its "=". `more` supplies the continuation lines of the
// hex forms. Nothing for data Wine would refuse.
template<typename NextLine> std::optional<Value> parseData(std::string_view data, NextLine &&more)
{
    const auto stringOf = [](std::string_view quoted, RegistryType type) -> std::optional<Value> {
        std::size_t pos = 1;
        const auto units = unescape(quoted, pos, '"');
        if (!units)
            return std::nullopt;
        if (!isStringType(type))
            return Value{type, {}};
        return stringValue(type, *units);
    };
    if (data.starts_with('"'))
        return stringOf(data, RegistryType::String);
    if (data.starts_with("str:\""))
        return stringOf(data.substr(4), RegistryType::String);
    if (data.starts_with("str(2):\""))
        return stringOf(data.substr(7), RegistryType::ExpandString);
    if (data.starts_with("str(7):\""))
        return stringOf(data.substr(7), RegistryType::MultiString);
    if (data.starts_with("dword:"))
        return Value{RegistryType::Dword, {}};

    std::uint32_t number = 3; // hex: is REG_BINARY
    if (data.starts_with("hex:")) {
        data.remove_prefix(4);
    } else if (data.starts_with("hex(")) {
        data.remove_prefix(4);
        const std::size_t close = data.find("):");
        if (close == 0 || close == std::string_view::npos || close > 8)
            return std::nullopt;
        number = 0;
        for (const char c : data.substr(0, close)) {
            if (hexDigit(c) < 0)
                return std::nullopt;
            number = number * 16 + static_cast<std::uint32_t>(hexDigit(c));
        }
        data.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }

    // The continuation lines are all read, but no more of them kept than a line may hold.
    std::string all;
    std::string_view part = trimmed(data);
    bool kept = true;
    while (part.ends_with('\\')) {
        part.remove_suffix(1);
        kept = kept && all.size() + part.size() <= RegistryText::kMaxLine;
        if (kept)
            all += part;
        const std::optional<std::string_view> next = more();
        part = next ? trimmed(*next) : std::string_view();
    }
    if (!kept || all.size() + part.size() > RegistryText::kMaxLine)
        return std::nullopt;
    all += part;
    const auto bytes = parseHexBytes(all);
    if (!bytes)
        return std::nullopt;
    const auto type = static_cast<RegistryType>(number);
    if (!isStringType(type))
        return Value{type, {}};
    // A string Wine could not write in its string form (no final zero): UTF-16LE bytes.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2)
        units += static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
    return stringValue(type, units);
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

// One key looked for, in one branch.
struct Wanted
{
    RegistryBranch branch = RegistryBranch::Plain;
    std::string keyPath;
    std::u32string folded;
    std::optional<std::string> valueName; // nothing: every value
    bool keyFound = false;
    // In the order their names first came, each with the last value of its name; no more
    // names than kMaxVariables.
    std::vector<std::pair<std::string, Value>> values;
    std::map<std::u32string, std::size_t> named; // a name, without case, to its place in values

    void keep(std::string name, Value value)
    {
        auto [at, added] = named.try_emplace(utf8::upcased(name), values.size());
        if (added && values.size() == kMaxVariables) {
            named.erase(at);
            return;
        }
        if (added)
            values.emplace_back(std::move(name), std::move(value));
        else
            values[at->second].second = std::move(value);
    }
};

Wanted wanted(RegistryBranch branch, const std::vector<std::string> &parts,
              std::optional<std::string> valueName)
{
    const std::string path = joined(parts);
    return {branch, path, utf8::upcased(path), std::move(valueName), false, {}, {}};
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
    best.resize(std::min(best.size(), kMarkNeedleMax));
    for (char &c : best) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    }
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
Scan scanRegistry(const fs::path &path, std::vector<Wanted> &keys, std::string_view needle,
                  MarkKernel kernel, std::size_t chunk)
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
    const auto tooLarge = [&scan] {
        scan.file = WineRegistrySearch::File::TooLarge;
        scan.problem = "larger than " + sizeLimitText(kMaxRegistryFileSize);
        return scan;
    };
    if (const std::uintmax_t size = fs::file_size(path, ec); !ec && size > kMaxRegistryFileSize)
        return tooLarge();
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(openForReading(path), &std::fclose);
    std::FILE *in = file.get();
    if (!in) {
        scan.file = WineRegistrySearch::File::Unreadable;
        scan.problem = "cannot be opened";
        return scan;
    }
    try {
        // What was read counts, not the size the system told before: the file may grow.
        RegistryText text(in, kernel, chunk, RegistryText::kMaxLine, kMaxRegistryFileSize);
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
                    section->keep(std::move(name), std::move(*value));
            }
        }
        if (text.failed()) {
            scan.file = WineRegistrySearch::File::Unreadable;
            scan.problem = "read failed";
        } else if (text.tooLarge()) {
            return tooLarge();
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
    const auto found = key->named.find(utf8::upcased(name));
    return found == key->named.end() ? nullptr : &key->values[found->second].second;
}

// The environment by name without case. A variable without text is one too long for Windows to
// hold: whatever names it is too long as well.
class Variables
{
public:
    void set(std::string_view name, std::optional<std::string> text)
    {
        auto [at, added] = m_index.try_emplace(utf8::upcased(name), m_texts.size());
        if (added && m_texts.size() == kMaxVariables + kOwnVariables) {
            m_index.erase(at);
            return;
        }
        if (added)
            m_texts.emplace_back();
        m_texts[at->second] = std::move(text);
    }

    // Nothing when `name` is not set; a null text when it is too long.
    [[nodiscard]] const std::optional<std::string> *find(std::string_view name) const
    {
        if (name.empty())
            return nullptr;
        const auto found = m_index.find(utf8::upcased(name));
        return found == m_index.end() ? nullptr : &m_texts[found->second];
    }

    // Every variable's text expanded once more, in the order they were set; false when that
    // changed none.
    bool expandAll();

    // The folders and the Windows folder set besides the prefix's environment.
    static constexpr std::size_t kOwnVariables = 10;

private:
    std::map<std::u32string, std::size_t> m_index;
    std::vector<std::optional<std::string>> m_texts;
};

// %NAME% replaced by the variable's text, the name without regard to case; a name that is not
// set stays as it is written, as Windows leaves it. Nothing when the text comes out longer than
// Windows expands a string (kMaxExpandedLength), or names a variable that is: the work stops
// there, so that it never costs more than that many characters.
std::optional<std::string> expanded(std::string_view text, const Variables &variables)
{
    std::string out;
    std::size_t units = 0;
    const auto add = [&](std::string_view piece) {
        units += utf16Length(piece);
        if (units > kMaxExpandedLength)
            return false;
        out += piece;
        return true;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos)
            return add(text.substr(pos)) ? std::optional(std::move(out)) : std::nullopt;
        if (!add(text.substr(pos, open - pos)))
            return std::nullopt;
        if (const auto *set = variables.find(text.substr(open + 1, close - open - 1))) {
            if (!*set || !add(**set))
                return std::nullopt;
            pos = close + 1;
        } else {
            if (!add(text.substr(open, close - open)))
                return std::nullopt;
            pos = close;
        }
    }
    return out;
}

bool Variables::expandAll()
{
    bool changed = false;
    for (std::optional<std::string> &text : m_texts) {
        if (!text)
            continue;
        std::optional<std::string> next = expanded(*text, *this);
        changed = changed || next != text;
        text = std::move(next);
    }
    return changed;
}

// The variables a program of the prefix starts with, as far as a registry path uses them: the
// system environment of the Session Manager, the folders of CurrentVersion in the view of a
// 32-bit program, and the Windows folder. Their own references are expanded too.
Variables prefixEnvironment(const fs::path &path, MarkKernel kernel, std::size_t chunk)
{
    std::vector<Wanted> keys = bothBranches("Software\\Microsoft\\Windows\\CurrentVersion", {});
    keys.push_back(
        wanted(RegistryBranch::Plain,
               keyParts("System\\CurrentControlSet\\Control\\Session Manager\\Environment"), {}));
    const Scan scan = scanRegistry(path, keys, {}, kernel, chunk);
    Variables variables;
    variables.set("SystemDrive", "C:");
    variables.set("SystemRoot", "C:\\windows");
    const auto textOf = [](const Value &v) {
        return v.tooLong ? std::nullopt : std::optional<std::string>(v.text);
    };
    const std::vector<Wanted> versions(keys.begin(), keys.begin() + 2);
    const Wanted *seen = seenKey(versions, scan.win64);
    const Wanted *plain = keys[0].keyFound ? &keys[0] : nullptr;
    const auto folder = [&](const Wanted *key, std::string_view value, std::string_view name) {
        if (const Value *v = lastValue(key, value); v && v->isString())
            variables.set(name, textOf(*v));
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
        if (value.isString())
            variables.set(name, textOf(value));
    }
    // windir is %SystemRoot%, TEMP is %SystemRoot%\temp: a few rounds resolve such chains.
    for (int round = 0; round < 4 && variables.expandAll(); ++round) {
    }
    return variables;
}

} // namespace

WineRegistrySearch searchWineRegistry(const std::string &file, const std::string &key,
                                      const std::string &valueName, MarkKernel kernel,
                                      std::size_t chunk)
{
    WineRegistrySearch result;
    const fs::path path = pathFromUtf8(file);
    std::vector<Wanted> keys = bothBranches(key, valueName);
    const Scan scan = scanRegistry(path, keys, needleOf(key), kernel, chunk);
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
    result.valueIsString = value.isString();
    result.text = value.text;
    result.type = value.type;
    result.tooLong = value.tooLong;
    if (value.type == RegistryType::ExpandString && !value.tooLong) {
        result.storedText = value.text;
        std::optional<std::string> text =
            expanded(value.text, prefixEnvironment(path, kernel, chunk));
        result.tooLong = !text;
        result.text = text ? std::move(*text) : std::string();
        if (result.tooLong)
            result.storedText.clear();
    }
    return result;
}

} // namespace veltrix
