// What every veltrix-cli command shares: its Command description, the parsing of its arguments,
// its help wrapped for 80 columns, and the Failure that ends it with an exit status.

#include "cli/CommandLine.h"

#include "cli/LocalText.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// --help was given and has been printed.
struct HelpShown
{
};

// The running command's name, for its messages ("veltrix-cli show: ...").
QString g_command;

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
QString helpText(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    const qsizetype programEnd =
        QLatin1StringView("Usage: ").size() + QCoreApplication::arguments().constFirst().size();
    return u"Usage: veltrix-cli "_s + g_command + wrapped(text.mid(programEnd));
}

// Parses `arguments` (the command's own, its name first); prints the help for --help.
void parse(QCommandLineParser &parser, const Command &command, const QStringList &arguments)
{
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
        throw Failure(error + u"; "_s + seeHelp(), kWrongUsage);
    }
    if (parser.isSet(help)) {
        say(helpText(parser) + wrapped(command.moreHelp));
        throw HelpShown{};
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < command.minPositional || (command.maxPositional >= 0 && n > command.maxPositional))
        throw Failure(u"wrong number of arguments; "_s + seeHelp(), kWrongUsage);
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
    text += u"\n"
            u"Exit status: 0 done; 1 a file could not be read or written; 2 a wrong command\n"
            u"line. set: 3 saved without a backup. diff: 0 the same, 1 different, 2 trouble.\n"_s;
    return text;
}

int runCommand(const Command &command, const QStringList &arguments)
{
    g_command = command.name;
    int status = 0;
    try {
        QCommandLineParser parser;
        parse(parser, command, arguments);
        status = command.run(parser);
    } catch (const HelpShown &) {
        status = 0;
    } catch (const Failure &e) {
        warn(e.message());
        status = e.status();
    } catch (const std::exception &e) {
        warn(messageOf(e));
        status = kFailed;
    }
    // A full disk or a closed pipe must not pass for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        print(stderr, u"veltrix-cli %1: cannot write standard output: %2\n"_s.arg(
                          g_command, systemError(error)));
        return status != 0 ? status : command.troubleStatus;
    }
    return status;
}

void say(const QString &text)
{
    print(stdout, text);
}

void warn(const QString &message)
{
    std::fflush(stdout); // what was shown comes before what is said about it
    print(stderr, u"veltrix-cli %1: %2\n"_s.arg(g_command, message));
}

QString messageOf(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&e))
        return failure->message();
    return fromLocal(e.what()); // the core's messages hold paths as we gave them
}

QString seeHelp()
{
    return u"see 'veltrix-cli %1 --help'"_s.arg(g_command);
}

QString systemError(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace cli
