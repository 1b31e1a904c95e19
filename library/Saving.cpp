#include "library/Saving.h"

#include "library/ProfilePaths.h"
#include "platform/FileErrors.h"
#include "profile/ProfileFile.h"

namespace veltrix {

SaveResult saveProfile(const std::string &path, const PlayerProfile &profile)
{
    SaveResult result;
    result.copyTarget = backupPath(path);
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
    result.copy = copyFile(from, to);
    if (!result.copy && !result.copy.sameFile)
        throw SaveCopyError(result.copy.reason + "; nothing was saved.");
    WriteProfile(to, profile);
    return result;
}

} // namespace veltrix
