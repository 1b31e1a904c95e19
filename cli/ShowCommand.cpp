// veltrix-cli show: what profile files hold, in words or as JSON.

#include "cli/Commands.h"
#include "cli/Documentation.h"
#include "cli/LocalText.h"
#include "cli/ProfileInput.h"
#include "cli/ProfileWords.h"
#include "cli/ShowJson.h"

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// What the command's help says above its options.
QString description()
{
    // The document's path on a line of its own: the lines around it break the same wherever
    // the program lies (the man page, made in the build folder, names the installed one).
    return u"Shows what profile files hold, in words or as JSON. \"-\" reads a profile from "
           u"standard input. Every file is shown that can be; a file that cannot be read is "
           u"reported and the others are still shown.\n\n"
           u"The JSON is described in\n  %1\n\n"
           u"Exit status: 0 every file shown, 1 a file could not be read, 2 a wrong command "
           u"line."_s.arg(documentPath(u"profile-json.md"_s));
}

int show(const QCommandLineParser &parser, const CommandVoice &voice)
{
    const bool json = parser.isSet(u"json"_s), jsonl = parser.isSet(u"jsonl"_s);
    if (json && jsonl)
        throw Failure(u"--json and --jsonl do not go together; "_s + seeHelp(voice), kWrongUsage);
    const QStringList files = parser.positionalArguments();
    if (json || jsonl) {
        std::vector<std::string> bytes;
        for (const QString &file : files)
            bytes.push_back(toLocal(file));
        std::vector<const char *> arguments;
        for (const std::string &file : bytes)
            arguments.push_back(file.c_str());
        return showJson(arguments, json ? JsonLayout::Indented : JsonLayout::Compact, voice);
    }

    int status = 0;
    for (const QString &file : files) {
        try {
            const veltrix::PlayerProfile p = readProfile(file);
            if (const QString doubt = doubtsWarning(file, p); !doubt.isEmpty())
                warn(voice, doubt);
            say(describe(shownName(file), p));
        } catch (const std::exception &e) {
            warn(voice, messageOf(e));
            status = kFailed;
        }
    }
    return status;
}

} // namespace

Command showCommand()
{
    return Command(u"show"_s, u"show FILE..."_s, u"what profiles hold (--json, --jsonl for JSON)"_s,
                   description(), show)
        .takes({{u"files"_s, u"Profile files, or - for standard input."_s, u"FILE..."_s}}, 1, -1)
        .offers({
            {u"json"_s, u"A JSON array with one object per file, even for one file."_s},
            {u"jsonl"_s, u"JSON Lines: one object per file, each on a line of its own."_s},
        });
}

} // namespace cli
