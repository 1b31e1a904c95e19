#include "library/Saving.h"

#include "library/ProfilePaths.h"
#include "platform/FileErrors.h"
#include "profile/ProfileFile.h"

namespace veltrix {

namespace {

// The file must still be a profile before anything is copied: a file that shrank or was
// replaced since it was loaded would otherwise take the place of the last good backup. The
// error is the reader's own, with `outcome` said after it.
void checkStillAProfile(const std::string &path, const std::string &outcome)
{
    try {
        PlayerProfile current;
        ReadProfile(path, current);
    } catch (const FileOpenError &e) {
        throw FileOpenError(e.path(), e.reason().empty() ? outcome : e.reason() + ". " + outcome);
    } catch (const ProfileFormatError &e) {
        throw ProfileFormatError(std::string(e.what()) + ". " + outcome);
    } catch (const FileIoError &e) {
        throw FileIoError(std::string(e.what()) + ". " + outcome);
    }
}

} // namespace

SaveResult saveProfile(const std::string &path, const PlayerProfile &profile)
{
    SaveResult result;
    result.copyTarget = backupPath(path);
    checkStillAProfile(path, "Nothing was saved, and the backup " + result.copyTarget +
                                 " was left as it was.");
    result.copy = copyFile(path, result.copyTarget);
    try {
        WriteProfile(path, profile);
    } catch (const FileIoError &failed) {
        if (!result.copy)
            throw;
        throw FileIoError(std::string(failed.what()) + " Its backup " + result.copyTarget +
                          " holds it as it was before this save.");
    }
    return result;
}

SaveResult saveProfileAs(const std::string &from, const std::string &to,
                         const PlayerProfile &profile)
{
    SaveResult result;
    result.copyTarget = to;
    checkStillAProfile(from, "Nothing was saved.");
    result.copy = copyFile(from, to);
    if (!result.copy && !result.copy.sameFile)
        throw SaveCopyError(result.copy.reason + "; nothing was saved.");
    WriteProfile(to, profile);
    return result;
}

} // namespace veltrix
