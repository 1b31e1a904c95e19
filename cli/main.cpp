// veltrix-cli: the editor's companion for the command line. It works on the same core as the
// window: the same reader and writer, the same backup rule, the same profile folder. This file
// picks the command; each command lives in a file of its own (Commands.h).

#include "cli/Commands.h"
#include "cli/LocalText.h"
#include "veltrix/BuildInfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"veltrix-cli"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));

    const std::array commands = {cli::locateCommand(),  cli::showCommand(), cli::setCommand(),
                                 cli::restoreCommand(), cli::diffCommand(), cli::demoCommand()};
    QStringList args = cli::commandLine(argc, argv);
#ifdef _WIN32
    // Windows programs take /? and -? for help: "veltrix-cli /?", "veltrix-cli show /?" ("?"
    // cannot be in a file name there). Everything after "--" is an argument.
    for (qsizetype i = 1; i < args.size() && args[i] != u"--"_s; ++i) {
        if (args[i] == u"/?"_s || args[i] == u"-?"_s)
            args[i] = u"--help"_s;
    }
#endif
    QString name = args.value(1);
    QStringList commandArgs = args.mid(1);
    // "help show" is "show --help", as git has it.
    if (name == u"help"_s && args.size() > 2) {
        name = args[2];
        commandArgs = {name, u"--help"_s};
    }
    if (name.isEmpty() || name == u"--help"_s || name == u"-h"_s || name == u"help"_s) {
        cli::print(name.isEmpty() ? stderr : stdout, cli::globalHelp(commands));
        return name.isEmpty() ? cli::kWrongUsage : 0;
    }
    if (name == u"--version"_s) {
        cli::say(u"veltrix-cli " VELTRIX_VERSION "\n"_s);
        return 0;
    }
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const cli::Command &c) { return c.name == name; });
    if (command == commands.end()) {
        const bool option = name.startsWith(u'-');
        QStringList known{u"--help"_s, u"--version"_s};
        if (!option) {
            known = QStringList{u"help"_s};
            for (const cli::Command &c : commands)
                known << c.name;
        }
        const QString like = cli::mostSimilar(name, known);
        cli::print(stderr, u"veltrix-cli: unknown %1 \"%2\"; %3see 'veltrix-cli --help'\n"_s.arg(
                               option ? u"option"_s : u"command"_s, name,
                               like.isEmpty() ? QString()
                                              : u"the most similar %1 is \"%2\"; "_s.arg(
                                                    option ? u"option"_s : u"command"_s, like)));
        return cli::kWrongUsage;
    }
    return cli::runCommand(*command, commandArgs);
}
