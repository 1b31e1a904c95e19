// What every veltrix-cli command shares: its Command description, the parsing of its arguments,
// its help wrapped for 80 columns, and the Failure that ends it with an exit status.

#include "cli/CommandLine.h"

#include "cli/LocalText.h"
#include "cli/TerminalText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// --help was given and has been printed.
struct HelpShown
{
};

// Long lines of help broken at spaces, as a terminal of 80 columns shows them best.
QString wrapped(const QString &text)
{
    constexpr qsizetype kWidth = 79;
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        while (line.size() > kWidth) {
            qsizetype cut = line.lastIndexOf(u' ', kWidth);
            if (cut <= 0)
                break;
            lines << line.left(cut);
            line = line.mid(cut + 1);
        }
        lines << line;
    }
    return lines.join(u'\n');
}

// Qt's usage line names the program as it was started; ours names the command too, as
// "git commit -h" does, so that the help is the same wherever the program lies.
QString helpText(const QCommandLineParser &parser, const CommandVoice &voice)
{
    QString text = parser.helpText();
    const qsizetype programEnd =
        QLatin1StringView("Usage: ").size() + QCoreApplication::arguments().constFirst().size();
    return u"Usage: veltrix-cli "_s + QString::fromStdString(voice.command()) +
           wrapped(text.mid(programEnd));
}

// Qt takes "-x.sav" for five short options and names each; we have no short option but -h,
// so such a word is one unknown option, most likely a file name that wants "--" before it.
void refuseSingleDashWords(const Command &command, const QStringList &arguments,
                           const CommandVoice &voice)
{
    const auto takesValue = [&](const QString &name) {
        return std::any_of(command.options.begin(), command.options.end(),
                           [&](const QCommandLineOption &o) {
                               return o.names().contains(name) && !o.valueName().isEmpty();
                           });
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        if (word == u"--"_s)
            return;
        if (word.startsWith(u"--"_s)) {
            if (!word.contains(u'=') && takesValue(word.mid(2)))
                ++i; // its value may start with "-"
            continue;
        }
        if (word.size() > 1 && word.startsWith(u'-') && word != u"-h"_s)
            throw Failure(u"unknown option '%1' (a file name that starts with \"-\" goes after "
                          u"\"--\"); %2"_s.arg(word, seeHelp(voice)),
                          kWrongUsage);
    }
}

// The long names of the command's options, --help among them.
QStringList optionNames(const Command &command)
{
    QStringList names{u"help"_s};
    for (const QCommandLineOption &option : command.options)
        names += option.names();
    return names;
}

// Parses `arguments` (the command's own, its name first); prints the help for --help.
void parse(QCommandLineParser &parser, const Command &command, const QStringList &arguments,
           const CommandVoice &voice)
{
    refuseSingleDashWords(command, arguments, voice);
    parser.setApplicationDescription(command.description);
    for (const Positional &positional : command.positionals)
        parser.addPositionalArgument(positional.name, positional.description, positional.syntax);
    parser.addOptions(command.options);
    // Our own --help: Qt's also offers --help-all, for options a command-line tool has not.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Shows this help and exits."_s);
    parser.addOption(help);
    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        if (error.endsWith(u'.'))
            error.chop(1);
        if (!error.isEmpty())
            error[0] = error[0].toLower();
        if (const QStringList unknown = parser.unknownOptionNames(); unknown.size() == 1) {
            if (const QString like = mostSimilar(unknown.first(), optionNames(command));
                !like.isEmpty())
                error += u"; the most similar option is --"_s + like;
        }
        throw Failure(error + u"; "_s + seeHelp(voice), kWrongUsage);
    }
    if (parser.isSet(help)) {
        QString text = helpText(parser, voice);
        if (command.maxPositional != 0) {
            const bool folder = command.positionals.value(0).syntax == u"DIR"_s;
            text += wrapped(u"\nEverything after \"--\" is an argument, also a %1 name that "
                            u"starts with \"-\": veltrix-cli %2 -- %3\n"_s.arg(
                                folder ? u"folder"_s : u"file"_s, command.name,
                                folder ? u"-pilots"_s : u"-x.sav"_s));
        }
        say(text + wrapped(command.moreHelp));
        throw HelpShown{};
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < command.minPositional || (command.maxPositional >= 0 && n > command.maxPositional))
        throw Failure(u"wrong number of arguments; "_s + seeHelp(voice), kWrongUsage);
}

} // namespace

Failure::Failure(const QString &message, int status)
    : std::runtime_error(toLocal(message)), m_message(message), m_status(status)
{}

Command::Command(QString name_, QString synopsis_, QString summary_, QString description_, Run run_)
    : name(std::move(name_)), synopsis(std::move(synopsis_)), summary(std::move(summary_)),
      description(std::move(description_)), run(std::move(run_))
{}

Command &Command::takes(QList<Positional> arguments, int min, int max)
{
    positionals = std::move(arguments);
    minPositional = min;
    maxPositional = max;
    return *this;
}

Command &Command::offers(QList<QCommandLineOption> more)
{
    options += more;
    return *this;
}

Command &Command::helpEndsWith(QString text)
{
    moreHelp = std::move(text);
    return *this;
}

Command &Command::troubleIs(int status)
{
    troubleStatus = status;
    return *this;
}

QString mostSimilar(const QString &word, const QStringList &candidates)
{
    // Edit distance with a swap of two neighbours counted as one edit.
    const auto distance = [](const QString &a, const QString &b) {
        const qsizetype n = a.size(), m = b.size();
        std::vector<std::vector<qsizetype>> d(n + 1, std::vector<qsizetype>(m + 1));
        for (qsizetype i = 0; i <= n; ++i)
            d[i][0] = i;
        for (qsizetype j = 0; j <= m; ++j)
            d[0][j] = j;
        for (qsizetype i = 1; i <= n; ++i) {
            for (qsizetype j = 1; j <= m; ++j) {
                const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
        return d[n][m];
    };
    // One edit in a short word, two in a longer one: further than that is another word.
    const qsizetype allowed = word.size() <= 4 ? 1 : 2;
    QString best;
    qsizetype bestDistance = allowed + 1;
    for (const QString &candidate : candidates) {
        const qsizetype d = distance(word.toLower(), candidate);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

QString globalHelp(std::span<const Command> commands)
{
    const auto line = [](const QString &what, const QString &summary) {
        return u"  %1%2\n"_s.arg(what, -18).arg(summary);
    };
    QString text = u"Usage: veltrix-cli COMMAND [options]\n\n"_s;
    for (const Command &command : commands)
        text += line(command.synopsis, command.summary);
    text += u'\n';
    text += line(u"--help"_s, u"this help; veltrix-cli COMMAND --help tells more about each"_s);
    text += line(u"--version"_s, u"the version"_s);
    text += u"  help COMMAND      the same as veltrix-cli COMMAND --help\n"_s;
#ifdef _WIN32
    text += u"  /?, -?            the same as --help (COMMAND /? too)\n"_s;
#endif
    text += u"\n"
            u"Exit status:\n"
            u"  0  done (diff: the profiles are the same)\n"
            u"  1  a file could not be read or written (show: at least one of them), or set\n"
            u"     refused a file that does not look like a profile; restore: no backup, or\n"
            u"     one refused; locate: no profile found; diff: the profiles differ\n"
            u"  2  a wrong command line, or a value the game does not have; nothing was\n"
            u"     written (diff: any trouble)\n"
            u"  3  set saved, or restore put the backup back, but no backup could be made\n"_s;
#ifndef _WIN32 // Windows has its registry, where no prefix is chosen
    text += u"\n"
            u"Environment:\n"
            u"  WINEPREFIX  the Wine prefix whose registry locate reads, else ~/.wine; then\n"
            u"              each Proton prefix of Steam (steamapps/compatdata/*/pfx)\n"_s;
#endif
    return text;
}

int runCommand(const Command &command, const QStringList &arguments)
{
    const CommandVoice voice(toLocal(command.name));
    int status = 0;
    try {
        // What was given comes from outside: file names, in a script perhaps from a listing.
        for (const QString &argument : arguments)
            noteOutside(argument);
        QCommandLineParser parser;
        parse(parser, command, arguments, voice);
        for (const QString &argument : parser.positionalArguments())
            noteOutside(argument);
        for (const QString &name : parser.optionNames())
            for (const QString &value : parser.values(name))
                noteOutside(value);
        status = command.run(parser, voice);
    } catch (const HelpShown &) {
        status = 0;
    } catch (const Failure &e) {
        warn(voice, e.message());
        status = e.status();
    } catch (const std::exception &e) {
        warn(voice, messageOf(e));
        status = kFailed;
    }
    // A full disk or a closed pipe must not pass for success.
    return voice.finish(status, command.troubleStatus);
}

void say(const QString &text)
{
    print(stdout, text);
}

void warn(const CommandVoice &voice, const QString &message)
{
    voice.warn(toLocal(message));
}

QString messageOf(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&e))
        return failure->message();
    return fromLocal(e.what()); // the core's messages hold paths as we gave them
}

QString seeHelp(const CommandVoice &voice)
{
    return u"see 'veltrix-cli %1 --help'"_s.arg(QString::fromStdString(voice.command()));
}

QString systemError(int error)
{
    return QString::fromStdString(systemErrorText(error));
}

} // namespace cli
