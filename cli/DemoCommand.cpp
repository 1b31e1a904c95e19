// veltrix-cli demo: three made-up pilots in a folder, to try the editor without the game.

#include "cli/Commands.h"
#include "cli/DemoPilots.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// What the command's help says above its options.
const QString kDescription =
    u"Makes three made-up pilots, Player_01.sav to Player_03.sav, in a folder, for "
    u"trying the editor without the game. Existing files are never written over."_s;

int demo(const QCommandLineParser &parser, const CommandVoice &)
{
    const QStringList files = writeDemoPilots(parser.positionalArguments().first());
    for (const QString &f : files)
        say(f + u'\n');
    return 0;
}

} // namespace

Command demoCommand()
{
    return Command(u"demo"_s, u"demo DIR"_s, u"three made-up pilots to try the editor with"_s,
                   kDescription, demo)
        .takes({{u"dir"_s, u"The folder (made if missing)."_s, u"DIR"_s}}, 1, 1);
}

} // namespace cli
