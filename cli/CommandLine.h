#pragma once

// What every command of veltrix-cli shares: its description as a Command, the parsing of its
// arguments and its help, the failures that end it with an exit status (Say.h), and what it
// prints.

#include "cli/Say.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <functional>
#include <span>
#include <stdexcept>

namespace cli {

// Every failure ends here: one line on standard error and a non-zero exit status.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message, int status = kFailed);
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] int status() const { return m_status; }

private:
    QString m_message; // keeps the bytes of file names that are not UTF-8
    int m_status;
};

// One positional argument, as its help shows it.
struct Positional
{
    QString name;
    QString description;
    QString syntax;
};

// One command: how the global help lists it, its own help and options, and what it does with
// the arguments once they are parsed. Made by its constructor and the setters below, which
// return the command for the next one.
struct Command
{
    // What the command does, with the voice it speaks in.
    using Run = std::function<int(const QCommandLineParser &, const CommandVoice &)>;

    Command(QString name, QString synopsis, QString summary, QString description, Run run);
    // Its positional arguments: at least `min`, at most `max` (-1: as many as given).
    Command &takes(QList<Positional> arguments, int min, int max);
    Command &offers(QList<QCommandLineOption> more);
    // Its help, below the options.
    Command &helpEndsWith(QString text);
    // The exit status when standard output could not be written.
    Command &troubleIs(int status);

    QString name;        // "show"
    QString synopsis;    // "show FILE...", for the global help
    QString summary;     // the global help's line about it
    QString description; // its own help, above the options
    Run run;
    QList<Positional> positionals;
    QList<QCommandLineOption> options;
    int minPositional = 0;
    int maxPositional = 0;
    QString moreHelp;
    int troubleStatus = kFailed;
};

// Of `candidates`, the one `word` is most likely a typing error for (a letter wrong, missing,
// extra or two swapped); empty when none is that close.
[[nodiscard]] QString mostSimilar(const QString &word, const QStringList &candidates);

// The help that `veltrix-cli --help` prints, made from the commands.
[[nodiscard]] QString globalHelp(std::span<const Command> commands);

// Runs `command` with its own arguments (its name first) and returns the exit status: every
// failure is said on standard error, and a standard output that could not be written is one.
[[nodiscard]] int runCommand(const Command &command, const QStringList &arguments);

void say(const QString &text);
// A message about the running command, on standard error.
void warn(const CommandVoice &voice, const QString &message);
[[nodiscard]] QString messageOf(const std::exception &e);
// "see 'veltrix-cli show --help'", for the end of a message about a wrong command line.
[[nodiscard]] QString seeHelp(const CommandVoice &voice);
[[nodiscard]] QString systemError(int error);

} // namespace cli
