// veltrix-cli restore: puts a profile's backup back, and keeps the profile as it was as the
// backup, so that a second restore undoes the first.

#include "cli/Commands.h"
#include "cli/LocalText.h"
#include "cli/ProfileDiff.h"
#include "cli/ProfileInput.h"
#include "library/Restoring.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// What the command's help says above its options.
const QString kDescription =
    u"Puts a profile's backup back: the .prv file that the editor's Save and set keep beside "
    u"FILE becomes FILE, and FILE as it was becomes the .prv, so that a second restore "
    u"undoes the first. Prints what changed, as diff does. Each file is replaced as a whole: "
    u"cut short at any moment, the two stay whole, and the next restore finishes the job."_s;

const QString kMoreHelp =
    u"\nA backup that does not look like a player profile, or holds another pilot than FILE, is "
    u"refused unless --force is given; one too short to be a profile always is.\n"
    u"\nExit status: 0 put back, or nothing to put back; 1 no backup, a backup refused, or a "
    u"file that could not be read or written (nothing was put back); 2 a wrong command line; "
    u"3 put back, but the .prv could not take the profile as it was (FILE.before-restore "
    u"holds it).\n"_s;

// The changes, one line each as diff prints them.
void sayChanges(const veltrix::RestoreResult &result)
{
    if (!result.was) {
        say(u"(it held no profile before)\n"_s);
        return;
    }
    const QStringList lines = differences(*result.was, result.now);
    if (lines.isEmpty())
        say(u"no differences\n"_s);
    for (const QString &line : lines)
        say(line + u'\n');
}

int restore(const QCommandLineParser &parser, const CommandVoice &voice)
{
    const QString file = parser.positionalArguments().first();
    if (isStandardInput(file))
        throw Failure(u"restore puts a file's backup back, not standard input's; "_s +
                          seeHelp(voice),
                      kWrongUsage);
    veltrix::RestoreResult result;
    try {
        result = veltrix::restoreBackup(toLocal(file), parser.isSet(u"force"_s)
                                                           ? veltrix::RestoreChecks::Force
                                                           : veltrix::RestoreChecks::Refuse);
    } catch (const veltrix::RestoreRefusal &e) {
        throw Failure(messageOf(e) +
                      (e.forcible() ? u" (--force puts it back all the same)"_s : QString()));
    }
    const QString backup = fromLocal(result.backup);
    for (const std::string &forced : result.forced)
        warn(voice, u"%1: %2; put back all the same (--force)"_s.arg(backup, fromLocal(forced)));
    if (result.madeFromBackup) {
        say(u"%1 did not exist: made it from its backup %2, which stays as it is\n"_s.arg(file,
                                                                                          backup));
        return 0;
    }
    if (!result.changed) {
        say(u"%1 holds the same bytes as its backup %2: nothing to put back\n"_s.arg(file, backup));
        return 0;
    }
    if (result.finishedEarlier)
        say(u"%1: a restore from %2 had been cut short; it is finished now\n"_s.arg(file, backup));
    else
        say(u"%1: put back from %2\n"_s.arg(file, backup));
    sayChanges(result);
    if (!result.backupFailure.empty()) {
        warn(voice, u"%1 could not take the profile as it was: %2; %3 holds it"_s.arg(
                        backup, fromLocal(result.backupFailure),
                        fromLocal(veltrix::keptPath(toLocal(file)))));
        return kSavedWithoutBackup;
    }
    say(u"%1 holds %2 as it was: restore again to undo this\n"_s.arg(backup, file));
    return 0;
}

} // namespace

Command restoreCommand()
{
    return Command(u"restore"_s, u"restore FILE"_s,
                   u"put the backup back (the profile becomes the backup)"_s, kDescription, restore)
        .takes({{u"file"_s, u"The profile whose backup is put back."_s, u"FILE"_s}}, 1, 1)
        .offers({{u"force"_s, u"Put back a backup that does not look like a player profile, or "
                              u"that holds another pilot."_s}})
        .helpEndsWith(kMoreHelp);
}

} // namespace cli
