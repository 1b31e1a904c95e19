// Outside text quoted for a terminal, as GNU ls quotes names for the shell.

#include "cli/TerminalText.h"

#include "cli/LocalText.h"

#include <QStringList>

#include <algorithm>
#include <string>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// The outside texts noted so far that hold controls, the longest first.
QStringList &noted()
{
    static QStringList texts;
    return texts;
}

bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0xDC80 && c <= 0xDC9F);
}

// What $'…' writes for the bytes of one character (or of one byte kept as U+DC80 + byte).
void escapeInto(QString &out, const QString &character)
{
    const std::string bytes = toLocal(character);
    if (bytes.size() == 1) {
        static constexpr std::string_view kLetters = "abtnvfr";
        if (bytes[0] >= 7 && bytes[0] <= 13) {
            out += u'\\';
            out += QLatin1Char(kLetters[std::size_t(bytes[0] - 7)]);
            return;
        }
    }
    for (const char b : bytes)
        out += u"\\%1"_s.arg(unsigned(static_cast<unsigned char>(b)), 3, 8, QLatin1Char('0'));
}

// Whether the character at `i` (one or two units) is written as an escape inside quotes: a
// control, or a byte kept from a name that is no UTF-8.
bool escaped(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    return isControl(u) || (u >= 0xDC80 && u <= 0xDCFF) ||
           (QChar::isSurrogate(u) &&
            !(QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()));
}

} // namespace

void noteOutside(const QString &text)
{
    if (text.isEmpty() || !holdsControls(text))
        return;
    QStringList &texts = noted();
    if (texts.contains(text))
        return;
    texts.append(text);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

bool holdsControls(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); });
}

QString shellQuoted(const QString &name)
{
    QString out;
    bool literal = false, dollar = false;
    const QStringView text(name);
    // As ls: a name that starts with an escape starts with an empty quote.
    if (!text.isEmpty() && escaped(text, 0))
        out += u"''"_s;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString character = text.mid(i, length).toString();
        if (escaped(text, i)) {
            if (literal)
                out += u'\'';
            if (!dollar)
                out += u"$'"_s;
            literal = false;
            dollar = true;
            escapeInto(out, character);
        } else {
            if (dollar)
                out += u'\'';
            dollar = false;
            if (character == u"'"_s) {
                if (literal)
                    out += u'\'';
                literal = false;
                out += u"\\'"_s;
            } else {
                if (!literal)
                    out += u'\'';
                literal = true;
                out += character;
            }
        }
        i += length - 1;
    }
    if (literal || dollar)
        out += u'\'';
    return out;
}

QString forTerminal(const QString &text)
{
    if (!holdsControls(text))
        return text;
    const QStringList &texts = noted();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const QString &t) {
            return QStringView(text).sliced(i).startsWith(t);
        });
        if (found != texts.end()) {
            out += shellQuoted(*found);
            i += found->size();
            continue;
        }
        const QChar c = text[i++];
        out += c != u'\n' && isControl(c.unicode()) ? u'?' : c;
    }
    return out;
}

} // namespace cli
