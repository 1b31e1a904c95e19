// veltrix-cli diff: the fields in which two profiles differ, with diff's exit status.

#include "cli/Commands.h"
#include "cli/ProfileDiff.h"
#include "cli/ProfileInput.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// What the command's help says above its options.
const QString kDescription =
    u"Lists the fields in which two profiles differ. \"-\" reads one of them from "
    u"standard input.\n\nExit status (as diff and cmp): 0 the same, 1 different, 2 "
    u"trouble."_s;

int diff(const QCommandLineParser &parser, const CommandVoice &)
{
    veltrix::PlayerProfile a, b;
    try {
        a = readProfile(parser.positionalArguments().at(0));
        b = readProfile(parser.positionalArguments().at(1));
    } catch (const std::exception &e) {
        throw Failure(messageOf(e), kDiffTrouble);
    }
    const QStringList lines = differences(a, b);
    if (lines.isEmpty())
        say(u"no differences\n"_s);
    for (const QString &line : lines)
        say(line + u'\n');
    return lines.isEmpty() ? 0 : kDiffDifferent;
}

} // namespace

Command diffCommand()
{
    return Command(u"diff"_s, u"diff A B"_s, u"the fields in which two profiles differ"_s,
                   kDescription, diff)
        .takes(
            {{u"a"_s, u"The first profile."_s, u"A"_s}, {u"b"_s, u"The second profile."_s, u"B"_s}},
            2, 2)
        .troubleIs(kDiffTrouble);
}

} // namespace cli
