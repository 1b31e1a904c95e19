// veltrix-cli diff: the fields in which two profiles differ, with diff's exit status.

#include "cli/Commands.h"
#include "cli/ProfileDiff.h"
#include "cli/ProfileInput.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

int diff(const QCommandLineParser &parser)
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
    return {
        .name = u"diff"_s,
        .synopsis = u"diff A B"_s,
        .summary = u"the fields in which two profiles differ"_s,
        .description =
            u"Lists the fields in which two profiles differ. \"-\" reads one of them from "
            u"standard input.\n\nExit status (as diff and cmp): 0 the same, 1 different, 2 "
            u"trouble."_s,
        .positionals = {{u"a"_s, u"The first profile."_s, u"A"_s},
                        {u"b"_s, u"The second profile."_s, u"B"_s}},
        .minPositional = 2,
        .maxPositional = 2,
        .troubleStatus = kDiffTrouble,
        .run = diff,
    };
}

} // namespace cli
