// The system's bytes as text and back for veltrix-cli: arguments, file names, standard input
// and what is printed.

#include "cli/LocalText.h"

#include "platform/ConsoleOut.h"
#include "platform/PathText.h"
#include "platform/Utf8.h"

#include <QCoreApplication>

#include <filesystem>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

namespace {

constexpr char32_t kEscapeFirst = 0xDC80;
constexpr char32_t kEscapeLast = 0xDCFF;

// Every character of `text`; a surrogate that is not half of a pair stands for itself.
template<typename Visit> void forEachCharacter(const QString &text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            visit(char32_t(c.unicode()));
        }
    }
}

} // namespace

QString fromLocal(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (std::size_t pos = 0; pos < bytes.size();) {
        const char32_t c = veltrix::utf8::next(bytes, pos);
        if (QChar::requiresSurrogates(c)) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(char16_t(c)); // an escaped byte too: a surrogate on its own
        }
    }
    return text;
}

std::string toLocal(const QString &text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    forEachCharacter(text, [&](char32_t c) {
        if (c >= kEscapeFirst && c <= kEscapeLast)
            bytes += char(c - 0xDC00);
        else
            veltrix::utf8::append(bytes, c);
    });
    return bytes;
}

QStringList commandLine([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
#ifdef _WIN32
    return QCoreApplication::arguments();
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fromLocal(argv[i]);
    return arguments;
#endif
}

void useBinaryStandardInput()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

QString unicodeOnly(const QString &text)
{
    return QString::fromStdString(toLocal(text)); // what is not UTF-8 becomes U+FFFD
}

void print(std::FILE *stream, const QString &text)
{
    veltrix::writeText(stream, toLocal(text));
}

void printUtf8(std::FILE *stream, std::string_view utf8)
{
    veltrix::writeText(stream, utf8);
}

QString absolutePath(const QString &path)
{
    std::error_code ec;
    const std::filesystem::path absolute =
        std::filesystem::absolute(veltrix::pathFromUtf8(toLocal(path)), ec);
    return ec ? path : fromLocal(veltrix::utf8FromPath(absolute.lexically_normal()));
}

} // namespace cli
