// The system's bytes as text and back for veltrix-cli: arguments, file names, standard input
// and what is printed.

#include "cli/LocalText.h"

#include "cli/PathNames.h"
#include "cli/TerminalText.h"
#include "cli/WindowsArguments.h"

#include "platform/ConsoleOut.h"
#include "platform/Utf8.h"

#include <QCoreApplication>
#include <QStringEncoder>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

namespace {

constexpr char32_t kEscapeFirst = 0xDC80;
constexpr char32_t kEscapeLast = 0xDCFF;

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
    // Runs of plain text go out through Qt's encoder; a kept byte or a surrogate that is not
    // half of a pair breaks a run and is written on its own.
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    const QStringView view(text);
    qsizetype done = 0;
    const auto run = [&](qsizetype end) {
        if (end == done)
            return;
        const std::size_t at = bytes.size();
        const QStringView part = view.sliced(done, end - done);
        bytes.resize(at + std::size_t(utf8.requiredSpace(part.size())));
        char *last = utf8.appendToBuffer(bytes.data() + at, part);
        bytes.resize(std::size_t(last - bytes.data()));
    };
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        run(i);
        const char16_t u = c.unicode();
        if (u >= kEscapeFirst && u <= kEscapeLast)
            bytes += char(u - 0xDC00);
        else
            veltrix::utf8::append(bytes, u); // U+FFFD
        done = i + 1;
    }
    run(view.size());
    return bytes;
}

QStringList commandLine([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
#ifdef _WIN32
    return windowsArguments();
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
    const std::string bytes = toLocal(text);
    veltrix::writeText(stream, toTerminal(stream) ? forTerminal(bytes) : bytes);
}

void printUtf8(std::FILE *stream, std::string_view utf8)
{
    veltrix::writeText(stream, utf8);
}

void noteOutside(const QString &text)
{
    noteOutside(std::string_view(toLocal(text)));
}

QString absolutePath(const QString &path)
{
    std::string shown = absoluteName(toLocal(path));
    noteOutside(shown);
    return fromLocal(shown);
}

} // namespace cli
