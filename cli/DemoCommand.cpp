// veltrix-cli demo: three made-up pilots in a folder, to try the editor without the game.

#include "cli/Commands.h"
#include "cli/DemoPilots.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

int demo(const QCommandLineParser &parser)
{
    const QStringList files = writeDemoPilots(parser.positionalArguments().first());
    for (const QString &f : files)
        say(f + u'\n');
    return 0;
}

} // namespace

Command demoCommand()
{
    return {
        .name = u"demo"_s,
        .synopsis = u"demo DIR"_s,
        .summary = u"three made-up pilots to try the editor with"_s,
        .description =
            u"Makes three made-up pilots, Player_01.sav to Player_03.sav, in a folder, for "
            u"trying the editor without the game. Existing files are never written over."_s,
        .positionals = {{u"dir"_s, u"The folder (made if missing)."_s, u"DIR"_s}},
        .minPositional = 1,
        .maxPositional = 1,
        .run = demo,
    };
}

} // namespace cli
