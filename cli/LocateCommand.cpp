// veltrix-cli locate: the profile folder the editor would use at start-up, and why.

#include "cli/Commands.h"
#include "cli/Locate.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

int locate(const QCommandLineParser &, const CommandVoice &voice)
{
    return printProfileFolder(voice);
}

} // namespace

Command locateCommand()
{
    // What the command's help says above its options.
    const QString description =
        u"Shows the profile folder the editor uses at start-up, how it was found, and the "
        u"profiles in it. "_s +
        QString::fromUtf8(whereTheKeyIsLooked()) +
        u"\n\nExit status: 0 profiles found, 1 none found."_s;
    return Command(u"locate"_s, u"locate"_s,
                   u"where the editor finds the game's profiles, and how"_s, description, locate);
}

} // namespace cli
