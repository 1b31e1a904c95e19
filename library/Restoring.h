#pragma once

// Putting a profile's backup back: the backup's bytes become the profile, and the profile as it
// was becomes the backup, so that doing it again undoes it. Under the profile's lock, as a save.

#include "profile/PlayerProfile.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrix {

// The backup was not put back, and nothing was written: there is none, it is no profile (too
// short, or unlike any the game writes), it holds another pilot, or the path names a backup.
class RestoreRefusal : public std::runtime_error
{
public:
    explicit RestoreRefusal(const std::string &message, bool forcible = false)
        : std::runtime_error(message), m_forcible(forcible)
    {}
    // RestoreChecks::Force would have put the backup back.
    [[nodiscard]] bool forcible() const noexcept { return m_forcible; }

private:
    bool m_forcible;
};

enum class RestoreChecks
{
    Refuse, // a backup that does not look like a profile, or holds another pilot, is refused
    Force   // such a backup is put back all the same (one too short to be a profile never is)
};

struct RestoreResult
{
    std::string backup; // the backup's path
    // The profile as it was, which the backup holds now; none when it was no profile at all
    // (too short), or when there was no profile file.
    std::optional<PlayerProfile> was;
    PlayerProfile now; // the profile as it is now: what the backup held
    // False when the profile already held the backup's bytes: nothing was written.
    bool changed = false;
    // There was no profile file: it is a copy of the backup now, and the backup stays as it is.
    bool madeFromBackup = false;
    // An earlier restore was cut short after it had put the backup back: only its last step was
    // left, which this one did instead of a second restore.
    bool finishedEarlier = false;
    // What about `backup` the checks found and Force let pass ("rank 101 is far past ...",
    // "holds another pilot, ...").
    std::vector<std::string> forced;
    // Empty, or why the backup could not be made to hold the profile as it was; the profile has
    // been put back all the same, and that file (keptPath) holds it as it was.
    std::string backupFailure;
};

// Where a restore keeps the profile as it was while it swaps the two files: beside the profile,
// under its name with ".before-restore" added. It exists only between the steps (or after a
// restore that was cut short, which the next one of the same profile finishes).
[[nodiscard]] std::string keptPath(const std::string &path);

// Puts the backup of the profile at `path` (backupPath()) back. Every step replaces a whole file
// (writeFileBytes), so that a program cut short at any moment leaves each of the two contents
// whole in one of the files: first the profile is kept (keptPath), then the backup's bytes
// replace the profile, then the kept bytes replace the backup, and the kept file goes. The
// profile is compared once more before it is replaced: another program that wrote it since (the
// game, which takes no lock) makes the restore stop with nothing changed. A profile file that
// does not exist is made a copy of the backup.
// Throws RestoreRefusal, the file layer's errors (FileOpenError, FileIoError: "<path> is being
// saved by another program" when the lock's wait runs out), each saying that nothing was
// restored.
[[nodiscard]] RestoreResult restoreBackup(const std::string &path,
                                          RestoreChecks checks = RestoreChecks::Refuse);

} // namespace veltrix
