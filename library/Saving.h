#pragma once

// The file side of Save and Save As. The game may write a profile while it is shown (a mission
// flown meanwhile), so a save never writes the shown record as a whole: the user's edits are
// the fields they set, and they go onto the file as it is now. Every other field keeps what
// the file holds, whoever wrote it. Both of our programs hold the profile's lock while they
// read, merge and write it; the game takes none, so the file is read whole, waited for while it
// is changing, compared again just before the write, and looked at once more after it. The
// profile is opened once for all of that (OpenProfile), so that a file renamed over it or a
// link swapped in meanwhile is never written by mistake: the save merges again onto the new
// file instead.

#include "platform/FileCopy.h"
#include "profile/PlayerProfile.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileFile.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrix {

// How long a save waits, and how it waits: each pause goes through `pause`, which a test may
// replace to play the other program between the steps (and which returns false when the wait
// is to be given up: the program is ending). The times are counted in pauses, not on a clock.
struct Waiting
{
    // Two readings this far apart that agree tell a file that has settled.
    std::chrono::milliseconds moment{100};
    // How long a file that is changing is waited for before nothing is written.
    std::chrono::milliseconds settle{3000};
    // How long another program of ours may hold the profile's lock.
    std::chrono::milliseconds lock{10000};
    // Waits for `ms`; false gives the wait up. Empty: the thread sleeps.
    std::function<bool(std::chrono::milliseconds ms)> pause;
    // Told once when the lock is held by another program, with its path.
    std::function<void()> lockHeld;

    [[nodiscard]] bool wait(std::chrono::milliseconds ms) const;
};

// How a save ended, when it did not fail.
enum class SaveStatus
{
    Written,         // the edits are on the disk
    NothingToChange, // the file already holds them: nothing copied or written
    OtherPilot,      // the file holds another pilot by now: nothing copied or written
    StillChanging,   // another program kept writing it: nothing copied or written
};

struct SaveResult
{
    SaveStatus status = SaveStatus::NothingToChange;
    // Whether the edits were written (status Written).
    bool written = false;
    // The record as the file holds it after the save (or would have, unwritten).
    PlayerProfile saved;
    // The file as the save left it (Written) or found it (NothingToChange): what is on the disk
    // as far as we know; the next change of the file is another program's.
    ProfileState file;
    // The record as the save found the file before its write (what another program may have
    // made of it since the load), when it read one.
    std::optional<PlayerProfile> found;
    // Fields that another program changed since the load, kept as it wrote them; and those
    // that it changed too but that the user had changed as well, written as the user set them.
    std::vector<Field> theirs;
    std::vector<Field> overruled;
    std::string copyTarget; // the backup (Save) or the chosen file (Save As)
    CopyResult copy;        // whether the copy was made, and why not
    // For OtherPilot and StillChanging: what to tell the user, with what became of the backup.
    std::string message;
};

// The file holds another pilot than the one loaded from it: the game (or a copy from a backup)
// put another pilot into the same slot. Nothing is copied or written.
class OtherPilotError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Save As could not make its copy; nothing was written.
class SaveCopyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class Backup
{
    Make,
    Skip // the old backup stays as it is
};

// What a Save writes.
struct SaveRequest
{
    std::string path;
    // The file as it was last loaded, saved or followed (ReadProfileState, ProfileRead::Whole):
    // the pilot, and the bytes a changing file is told from. A record alone will do (then only
    // the pilot is compared, and every reading is waited for until two agree).
    ProfileState loaded;
    // The edits: `edited`'s values of `fields`. Every other field keeps what the file holds.
    PlayerProfile edited;
    std::vector<Field> fields;
    Backup backup = Backup::Make;
    Waiting waiting;
};

// Save: the edits go onto the file as it is now, under the profile's lock. The file is first
// opened for reading and writing (one that cannot be written is refused before its backup is
// touched, unless the edits would change nothing: then nothing needed saving), read whole and,
// when another program has written it since, waited for until two readings a moment apart
// agree and it is no shorter than the version known (not beyond `waiting.settle`: then
// StillChanging). A file that holds another pilot ends with OtherPilot, one that would not
// change with NothingToChange. Else the backup (backupPath()) is prepared from the very bytes
// read, the file compared once more, the backup put in place and the merged record written and
// flushed; a file that changed or was replaced meanwhile is merged again (a few times, then
// StillChanging). Our temporary files that a crash left in the folder are removed first.
// Throws the reader's and writer's errors (FileOpenError, ProfileFormatError, FileIoError,
// also "being saved by another program" when the lock does not come), saying what became of
// the backup; a failed copy does not stop the write: the result says why there is no backup.
// A backup that is the file itself (a ".prv" file) is refused, and the write goes ahead.
[[nodiscard]] SaveResult saveEdits(const SaveRequest &request);

// What a Save As writes: the shown file's save (its backup is not used) into another file.
struct SaveAsRequest
{
    SaveRequest from;
    std::string target;
};

// Save As: `target` becomes the file at `from.path` as it is now with the edits merged in, or,
// when that file is gone, holds another pilot, is no profile or keeps changing, the bytes as
// loaded (`from.loaded`, read whole) with the edited record put in. `from.loaded` may be a
// record alone: then the file is read whole now as the one loaded, and one that cannot be
// read throws its error, one that holds another pilot OtherPilotError. `target` the same file
// as `from.path`: saveEdits() without a backup (the result's copy says "the same file"). The
// target is written by writeFileBytes' rules: a link there leads to its file, anything but a
// regular file is refused. Throws SaveCopyError when the target cannot be written (nothing
// is), or when the loaded bytes were not kept and the file cannot be used.
[[nodiscard]] SaveResult saveEditsAs(const SaveAsRequest &request);

// "<path> does not look like a player profile: <doubt>; <doubt>."; empty without doubts.
[[nodiscard]] std::string doubtText(const std::string &path,
                                    const std::vector<std::string> &doubts);

// Whether a Save As onto `target` would replace a file that does not look like a player
// profile: the sentence that says why, or empty (also for a target that does not exist, or
// that the copy will refuse and say why: read-only, a folder, unreadable).
[[nodiscard]] std::string targetDoubt(const std::string &target);

// saveEdits() with the fields in which `edited` differs from `loaded`; OtherPilot and
// StillChanging are thrown (OtherPilotError, FileIoError) with their messages.
[[nodiscard]] SaveResult saveProfile(const std::string &path, const PlayerProfile &loaded,
                                     const PlayerProfile &edited, Backup backup = Backup::Make);

} // namespace veltrix
