// Splitting a Windows command line, and expanding its wildcards, as the C runtime of a Windows
// program does (mingw-w64's _dowildcard, Microsoft's setargv.obj): plain code, tested on every
// system; the folder is read with the system's own matching on Windows.

#include "cli/WindowsArguments.h"

#include <algorithm>

#ifdef _WIN32
#include "cli/LocalText.h"
#include "platform/FolderMatch.h"

#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace cli {

QList<WindowsArgument> splitWindowsCommandLine(const QString &line)
{
    QList<WindowsArgument> arguments;
    qsizetype i = 0;
    const qsizetype n = line.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };

    // The program: no escapes, quotes only group.
    WindowsArgument program;
    bool inQuotes = false;
    for (; i < n && (inQuotes || !isBlank(line[i])); ++i) {
        if (line[i] == u'"') {
            inQuotes = !inQuotes;
            program.quoted = true;
        } else {
            program.text += line[i];
        }
    }
    arguments.append(program);

    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        WindowsArgument argument;
        inQuotes = false;
        while (i < n && (inQuotes || !isBlank(line[i]))) {
            if (line[i] == u'\\') {
                qsizetype backslashes = 0;
                while (i < n && line[i] == u'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    argument.text += QString(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument.text += u'"';
                        ++i;
                    }
                    // An even count leaves the quote to the code below.
                } else {
                    argument.text += QString(backslashes, u'\\');
                }
                continue;
            }
            if (line[i] == u'"') {
                argument.quoted = true;
                if (inQuotes && i + 1 < n && line[i + 1] == u'"') {
                    argument.text += u'"';
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            argument.text += line[i++];
        }
        arguments.append(argument);
    }
    return arguments;
}

QStringList expandWildcards(const QList<WindowsArgument> &arguments, const FolderMatcher &match)
{
    QStringList out;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const WindowsArgument &a = arguments[k];
        const qsizetype cut = std::max(a.text.lastIndexOf(u'\\'), a.text.lastIndexOf(u'/')) + 1;
        const QString folder = a.text.left(cut), pattern = a.text.mid(cut);
        const bool wild = pattern.contains(u'*') || pattern.contains(u'?');
        if (k == 0 || a.quoted || !wild || a.text.startsWith(u'-') || a.text == u"/?"_s) {
            out << a.text;
            continue;
        }
        const QStringList names = match(folder.isEmpty() ? u"."_s : folder, pattern);
        if (names.isEmpty()) {
            out << a.text;
            continue;
        }
        for (const QString &name : names)
            out << folder + name;
    }
    return out;
}

#ifdef _WIN32
QStringList windowsArguments()
{
    const QList<WindowsArgument> split =
        splitWindowsCommandLine(QString::fromWCharArray(GetCommandLineW()));
    return expandWildcards(split, [](const QString &folder, const QString &pattern) {
        QStringList names;
        for (const std::string &name : veltrix::systemMatches(toLocal(folder), toLocal(pattern)))
            names << fromLocal(name);
        // Name order, as NTFS lists a folder (Wine lists it in the order of the disk below).
        std::sort(names.begin(), names.end(), [](const QString &x, const QString &y) {
            const int c = x.compare(y, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : x < y;
        });
        return names;
    });
}
#endif

} // namespace cli
