#pragma once

// The file side of Save and Save As. The game may write a profile while it is shown (a mission
// flown meanwhile), so a save never writes the shown record as a whole: the user's edits are
// the fields in which the edited record differs from the record as loaded, and they go onto
// the file as it is now. Every other field keeps what the file holds, whoever wrote it. Both
// of our programs hold the profile's lock (FileLock) while they read, merge and write it, and
// the file is compared once more just before the write, for the game, which takes no lock.

#include "platform/FileCopy.h"
#include "profile/PlayerProfile.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileFile.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace veltrix {

struct SaveResult
{
    // False when there was nothing to change: nothing was copied or written, and the backup
    // still holds the file as it was before the last save that changed it.
    bool written = false;
    // The file as it is after the save (read before the write, with the edits put in).
    PlayerProfile saved;
    // Fields that another program changed since the load, kept as it wrote them; and those
    // that it changed too but that the user had changed as well, written as the user set them.
    std::vector<Field> theirs;
    std::vector<Field> overruled;
    std::string copyTarget; // the backup (Save) or the chosen file (Save As)
    CopyResult copy;        // whether the copy was made, and why not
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

// Save: the edits (`edited` against `loaded`, both of the pilot shown from `path`) go onto
// the file as it is now. When that changes nothing, nothing happens (written is false). Else
// the file is first opened for writing (one that cannot be written is refused before its
// backup is touched) and checked to be a profile of the same pilot; then copied onto its backup
// (backupPath()); then the merged record is written and flushed to the disk. Throws the
// reader's and writer's errors (FileOpenError, ProfileFormatError, FileIoError) and
// OtherPilotError, saying what became of the backup; a failed copy does not stop the write:
// the result says why there is no backup. A backup that is the file itself (a ".prv" file) is
// refused by the copy, and the write goes ahead without a backup.
[[nodiscard]] SaveResult saveProfile(const std::string &path, const PlayerProfile &loaded,
                                     const PlayerProfile &edited, Backup backup = Backup::Make);

// Save As: copies `from` onto `to`, then puts the edits (`edited` against `loaded`, as for
// Save) onto the copy. `to` the same file as `from`: the copy is refused and the edits are
// saved into it. Any other failed copy throws SaveCopyError and nothing is written: the edits
// must not go into whatever `to` held before. `from` holding another pilot by now throws
// OtherPilotError before anything is copied (saveLoadedProfileAs() writes the pilot as loaded).
[[nodiscard]] SaveResult saveProfileAs(const std::string &from, const std::string &to,
                                       const PlayerProfile &loaded, const PlayerProfile &edited);

// Save As from the file as it was loaded from `from` (`loaded` read with ProfileRead::Whole),
// for when `from` no longer holds that pilot: `to` becomes those bytes with the edits put in.
// Throws SaveCopyError when `to` is `from` itself (which holds the other pilot now), cannot be
// written, or when the bytes were too many to keep.
[[nodiscard]] SaveResult saveLoadedProfileAs(const std::string &from, const ProfileState &loaded,
                                             const std::string &to, const PlayerProfile &edited);

} // namespace veltrix
