#pragma once

// Text that stands for the operating system's bytes: arguments, file names, what is printed.
// On POSIX a file name is bytes in no promised encoding, and Qt's conversions (QFile::decodeName,
// QString::fromLocal8Bit) turn a byte that is not UTF-8 into U+FFFD for good, so such a file
// could be neither opened nor made. Here such a byte becomes U+DC80 + byte (as Python's
// "surrogateescape", and as the core's UTF-8 reader counts it) and turns back into the same byte
// on the way out. Qt's file classes never see these names: paths go to the core and to
// std::filesystem as bytes.

#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <string_view>

namespace cli {

[[nodiscard]] QString fromLocal(std::string_view bytes);
[[nodiscard]] std::string toLocal(const QString &text);

// The program's arguments, its own name first. On Windows they come from the system as UTF-16.
[[nodiscard]] QStringList commandLine(int argc, char *argv[]);

// Standard input as bytes (Windows would otherwise turn CR LF into LF and stop at Ctrl-Z).
void useBinaryStandardInput();

// `text` for JSON, which holds only Unicode: a byte kept from a name becomes U+FFFD.
[[nodiscard]] QString unicodeOnly(const QString &text);

// Writes `text` with its bytes restored, so that a file name prints as it is on disk (a Windows
// console gets the characters instead). On a terminal, outside text that holds control
// characters is quoted (TerminalText.h).
void print(std::FILE *stream, const QString &text);
// Writes UTF-8 text that holds no kept bytes, as it is (a Windows console gets the characters).
void printUtf8(std::FILE *stream, std::string_view utf8);

// Notes outside text for the terminal (TerminalText.h).
void noteOutside(const QString &text);

// The absolute form of a path given as an argument, for showing it (the path as given is the
// one used to open the file); noted as outside text.
[[nodiscard]] QString absolutePath(const QString &path);

} // namespace cli
