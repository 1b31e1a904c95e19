#include "library/Saving.h"

#include "library/ProfilePaths.h"
#include "profile/ProfileFile.h"

namespace veltrix {

SaveResult saveProfile(const std::string &path, const PlayerProfile &profile)
{
    SaveResult result;
    result.copyTarget = backupPath(path);
    result.copy = copyFile(path, result.copyTarget);
    WriteProfile(path, profile);
    return result;
}

SaveResult saveProfileAs(const std::string &from, const std::string &to,
                         const PlayerProfile &profile)
{
    SaveResult result;
    result.copyTarget = to;
    result.copy = copyFile(from, to);
    WriteProfile(to, profile);
    return result;
}

} // namespace veltrix
