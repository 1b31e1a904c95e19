#pragma once

// The command line as Windows programs read it. Windows hands a program one line of text; the
// C runtime splits it into arguments and, in programs built to do so, expands the wildcards of
// file arguments itself (cmd and PowerShell leave "Player_0*.sav" as it is).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cli {

struct WindowsArgument
{
    QString text;
    bool quoted = false; // some of it was in double quotes: it is not a pattern
    bool operator==(const WindowsArgument &) const = default;
};

// `line` split as the C runtime splits it: arguments apart at spaces and tabs outside double
// quotes; 2n backslashes before a quote are n and the quote opens or closes, 2n + 1 are n and a
// quote; "" inside quotes is a quote; other backslashes are themselves. The first argument, the
// program, ends at the next space, or inside quotes at the next quote.
[[nodiscard]] QList<WindowsArgument> splitWindowsCommandLine(const QString &line);

// The names (without folder) that `pattern` matches in `folder`, in name order.
using FolderMatcher = std::function<QStringList(const QString &folder, const QString &pattern)>;

// Each argument after the program that holds * or ? in its last part and was not quoted, as the
// files it matches (the folder as written before each), or as it is when none matches. Options
// ("-..."), and "/?", which asks for help, are left alone.
[[nodiscard]] QStringList expandWildcards(const QList<WindowsArgument> &arguments,
                                          const FolderMatcher &match);

#ifdef _WIN32
// The program's arguments, read from the system's command line and expanded.
[[nodiscard]] QStringList windowsArguments();
#endif

} // namespace cli
