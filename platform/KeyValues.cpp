// The reader of Valve's KeyValues text (libraryfolders.vdf): tokens, nested blocks and look-up of
// a block's children by name.

#include "platform/KeyValues.h"

#include <optional>

namespace veltrix {

namespace {

constexpr int kMaxDepth = 64;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Token
{
    enum class Kind
    {
        End,
        Open,
        Close,
        Text,
        Condition
    };
    Kind kind = Kind::End;
    std::string text;
};

class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text)
    {
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_text.remove_prefix(3);
    }

    std::vector<KeyValues> pairs(int depth)
    {
        if (depth > kMaxDepth)
            fail("blocks nested too deeply");
        std::vector<KeyValues> out;
        for (;;) {
            Token key = take();
            if (key.kind == Token::Kind::End) {
                if (depth > 0)
                    fail("a block is not closed");
                return out;
            }
            if (key.kind == Token::Kind::Close) {
                if (depth == 0)
                    fail("a closing brace without a block");
                return out;
            }
            if (key.kind != Token::Kind::Text)
                fail("a key was expected");
            KeyValues pair;
            pair.key = std::move(key.text);
            Token next = take();
            if (next.kind == Token::Kind::Condition)
                next = take();
            if (next.kind == Token::Kind::Open) {
                pair.isBlock = true;
                pair.children = pairs(depth + 1);
            } else if (next.kind == Token::Kind::Text) {
                pair.value = std::move(next.text);
                skipCondition();
            } else {
                fail("the key \"" + pair.key + "\" has no value");
            }
            out.push_back(std::move(pair));
        }
    }

private:
    [[noreturn]] void fail(const std::string &what) const
    {
        throw KeyValuesError("Line " + std::to_string(m_line) + ": " + what);
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == '\n')
                ++m_line;
            if (isSpace(m_text[m_pos])) {
                ++m_pos;
            } else if (m_text.substr(m_pos).starts_with("//")) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    void skipCondition()
    {
        const std::size_t pos = m_pos;
        const int line = m_line;
        if (take().kind != Token::Kind::Condition) {
            m_pos = pos;
            m_line = line;
        }
    }

    Token take()
    {
        skipBlanks();
        if (m_pos == m_text.size())
            return {};
        const char c = m_text[m_pos];
        if (c == '{' || c == '}') {
            ++m_pos;
            return {c == '{' ? Token::Kind::Open : Token::Kind::Close, {}};
        }
        if (c == '"')
            return {Token::Kind::Text, quoted()};
        std::string word;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]) && m_text[m_pos] != '"' &&
               m_text[m_pos] != '{' && m_text[m_pos] != '}')
            word += m_text[m_pos++];
        const bool condition = word.size() >= 2 && word.front() == '[' && word.back() == ']';
        return {condition ? Token::Kind::Condition : Token::Kind::Text, std::move(word)};
    }

    std::string quoted()
    {
        const int startLine = m_line;
        std::string out;
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return out;
            }
            if (c == '\n')
                ++m_line;
            if (c == '\\' && m_pos + 1 < m_text.size()) {
                const char e = m_text[m_pos + 1];
                const std::optional<char> meant = e == '\\'  ? '\\'
                                                  : e == '"' ? '"'
                                                  : e == 'n' ? '\n'
                                                  : e == 't' ? '\t'
                                                             : std::optional<char>();
                if (meant) {
                    out += *meant;
                    ++m_pos;
                    continue;
                }
            }
            out += c;
        }
        m_line = startLine;
        fail("a quoted text is not closed");
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
};

} // namespace

const KeyValues *KeyValues::child(std::string_view name) const
{
    for (const KeyValues &c : children) {
        if (c.key.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same = lower(c.key[i]) == lower(name[i]);
        if (same)
            return &c;
    }
    return nullptr;
}

std::vector<KeyValues> parseKeyValues(std::string_view text)
{
    return Reader(text).pairs(0);
}

} // namespace veltrix
