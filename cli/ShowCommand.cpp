// veltrix-cli show: what profile files hold, in words or as JSON.

#include "cli/Commands.h"
#include "cli/Documentation.h"
#include "cli/LocalText.h"
#include "cli/ProfileInput.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileWords.h"

#include <string>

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

int show(const QCommandLineParser &parser)
{
    const bool json = parser.isSet(u"json"_s), jsonl = parser.isSet(u"jsonl"_s);
    if (json && jsonl)
        throw Failure(u"--json and --jsonl do not go together; "_s + seeHelp(), kWrongUsage);

    // The JSON goes out a file at a time, each object whole: what is printed never waits for
    // the files after it, and one object's text is all that is held. What is said about a file
    // comes where the file is (before the array opens, for files before the first shown).
    int status = 0;
    bool first = true;
    std::string text;
    for (const QString &file : parser.positionalArguments()) {
        try {
            const veltrix::PlayerProfile p = readProfile(file);
            if (const QString doubt = notAProfile(file, p); !doubt.isEmpty())
                warn(doubt);
            if (!json && !jsonl) {
                say(describe(shownName(file), p));
                continue;
            }
            const std::string jsonName =
                isStandardInput(file) ? "-" : unicodeOnly(absolutePath(file)).toStdString();
            text.clear();
            if (json)
                text += first ? "[\n    " : ",\n    ";
            appendJson(text, jsonName, p, json ? JsonLayout::Indented : JsonLayout::Compact);
            if (jsonl)
                text += '\n';
            printUtf8(stdout, text);
            first = false;
        } catch (const std::exception &e) {
            warn(messageOf(e));
            status = kFailed;
        }
    }
    if (json)
        printUtf8(stdout, first ? "[\n]\n" : "\n]\n");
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
