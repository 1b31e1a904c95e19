#pragma once

// The file side of Save and Save As: a byte copy of the profile file first, then the edits
// written into the file. A failed copy does not stop the write; the caller learns what
// happened to the copy and decides what to tell the user.

#include "platform/FileCopy.h"
#include "profile/PlayerProfile.h"

#include <stdexcept>
#include <string>

namespace veltrix {

struct SaveResult
{
    std::string copyTarget; // the backup (Save) or the chosen file (Save As)
    CopyResult copy;        // whether the copy was made, and why not
};

// Both first check that the file to copy is still a profile (a regular file of a profile's
// size, readable): when it is not, the reader's error (FileOpenError, ProfileFormatError,
// FileIoError) is thrown, saying that nothing was saved, and nothing is copied or written.

// Copies `path` onto its backup (backupPath()), then WriteProfile(path, profile). The write's
// errors (FileOpenError, ProfileFormatError, FileIoError) propagate; a failed write names the
// backup where one was made. A failed copy does not stop the write: the result says why there
// is no backup. A backup that is the file itself (a ".prv" file) is refused by the copy, and the
// write goes ahead without a backup.
[[nodiscard]] SaveResult saveProfile(const std::string &path, const PlayerProfile &profile);

// Copies `from` onto `to`, then WriteProfile(to, profile). `to` the same file as `from`: the
// copy is refused and the edits are written into it. Any other failed copy throws
// SaveCopyError and nothing is written: the edits must not go into whatever `to` held before.
[[nodiscard]] SaveResult saveProfileAs(const std::string &from, const std::string &to,
                                       const PlayerProfile &profile);

class SaveCopyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace veltrix
