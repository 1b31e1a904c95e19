// Outside text quoted for a terminal, as GNU ls quotes names for the shell.

#include "cli/TerminalText.h"

#include "platform/ConsoleOut.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <vector>

namespace cli {

namespace {

// The outside texts noted so far that hold controls, the longest first.
std::vector<std::string> &noted()
{
    static std::vector<std::string> texts;
    return texts;
}

// A byte that is no UTF-8 comes from utf8::next as U+DC80 + byte.
constexpr char32_t kByteFirst = 0xDC80;
constexpr char32_t kByteLast = 0xDCFF;

bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) ||
           (c >= kByteFirst && c <= kByteFirst + 0x9F);
}

// Written as an escape inside quotes: a control, or a byte of a name that is no UTF-8.
bool escaped(char32_t c)
{
    return isControl(c) || (c >= kByteFirst && c <= kByteLast);
}

// What $'…' writes for the bytes of one character.
void escapeInto(std::string &out, std::string_view bytes)
{
    if (bytes.size() == 1 && bytes[0] >= 7 && bytes[0] <= 13) {
        static constexpr std::string_view kLetters = "abtnvfr";
        out += '\\';
        out += kLetters[std::size_t(bytes[0] - 7)];
        return;
    }
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out += '\\';
        out += char('0' + (u >> 6));
        out += char('0' + ((u >> 3) & 7));
        out += char('0' + (u & 7));
    }
}

} // namespace

void noteOutside(std::string_view text)
{
    if (!holdsControls(text))
        return;
    std::vector<std::string> &texts = noted();
    if (std::find(texts.begin(), texts.end(), text) != texts.end())
        return;
    texts.emplace_back(text);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
}

bool holdsControls(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        if (isControl(veltrix::utf8::next(text, pos)))
            return true;
    }
    return false;
}

std::string shellQuoted(std::string_view name)
{
    std::string out;
    bool literal = false, dollar = false;
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t start = pos;
        const char32_t c = veltrix::utf8::next(name, pos);
        const std::string_view character = name.substr(start, pos - start);
        if (escaped(c)) {
            // As ls: a name that starts with an escape starts with an empty quote.
            if (start == 0)
                out += "''";
            if (literal)
                out += '\'';
            if (!dollar)
                out += "$'";
            literal = false;
            dollar = true;
            escapeInto(out, character);
            continue;
        }
        if (dollar)
            out += '\'';
        dollar = false;
        if (c == U'\'') {
            if (literal)
                out += '\'';
            literal = false;
            out += "\\'";
        } else {
            if (!literal)
                out += '\'';
            literal = true;
            out += character;
        }
    }
    if (literal || dollar)
        out += '\'';
    return out;
}

std::string forTerminal(std::string_view text)
{
    if (!holdsControls(text))
        return std::string(text);
    const std::vector<std::string> &texts = noted();
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view rest = text.substr(pos);
        const auto found = std::find_if(texts.begin(), texts.end(),
                                        [&](const std::string &t) { return rest.starts_with(t); });
        if (found != texts.end()) {
            out += shellQuoted(*found);
            pos += found->size();
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = veltrix::utf8::next(text, pos);
        if (c != U'\n' && isControl(c))
            out += '?';
        else
            out += text.substr(start, pos - start);
    }
    return out;
}

bool toTerminal(std::FILE *stream)
{
    static const bool out = veltrix::isTerminal(stdout);
    static const bool err = veltrix::isTerminal(stderr);
    return stream == stdout ? out : stream == stderr ? err : veltrix::isTerminal(stream);
}

} // namespace cli
