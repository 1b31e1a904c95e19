#pragma once

// Copying a file and writing a file's bytes so that a failure never leaves the target half-written.

#include "platform/FileStream.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace veltrix {

// How a copy went. Copies fail for ordinary reasons (a missing file, a read-only target), so
// the outcome is a value, not an exception.
struct CopyResult
{
    bool copied = false;
    std::string reason;    // why the copy was not made, for a person; empty when it was
    bool sameFile = false; // refused because the target is the source itself

    explicit operator bool() const noexcept { return copied; }
};

// Where the target's name is a symbolic link: the bytes go into the regular file that it leads
// to, by that file's own name and in its folder, and the link stays a link (as the system's
// copy does); or the write is refused ("… is a symbolic link"). On Windows a reparse point (a
// symbolic link, a junction) at the target is always refused.
enum class Links
{
    Follow,
    Refuse
};

// The rules every write here follows: the target is only ever a regular file. A folder, a
// device, a named pipe, a socket, a link to any of these (/dev/stdout in a pipe), a link that
// leads to no file and a read-only file are refused, with nothing made or changed. The bytes go
// into a temporary file in the folder of the file that is written (a short name, which fits
// beside any legal target name), are flushed, and only then take the target's name, in that
// same folder; the rename never replaces a link or anything but a file put there meanwhile. On
// any failure the temporary file is removed and an existing target keeps all of its bytes. Off
// Windows, a folder that cannot take a new file but holds a writable target gets the bytes
// written into the target itself; a failure part way then says that the target may be damaged.
// That target must be a regular file of the user's own with no other name: a hard link there
// is refused, so that the file it shares its bytes with keeps them. What the written file
// keeps besides its bytes is one rule (FileCopy_posix.cpp, attributesFor): a copy of a file
// has that file's permission bits (its owner may always write it) and times; else a replaced
// file keeps its own permission bits, and a new one gets those of any new file of the user
// (0666 less the umask); a replaced file keeps its owner where the system lets us (as root, or
// as its owner).

// Makes `target` a byte copy of the file `source`, replacing an existing `target`. The source is
// never changed: a target that is the source itself, also through a hard or symbolic link, is
// refused.
[[nodiscard]] CopyResult copyFile(const std::string &source, const std::string &target,
                                  Links links = Links::Follow);

// Makes `target` a file holding exactly `bytes`; a symbolic link there is followed.
[[nodiscard]] CopyResult writeFileBytes(std::span<const std::uint8_t> bytes,
                                        const std::string &target);

// A backup made in two steps: its bytes first go into a temporary file beside the target and
// reach the disk (prepareBackup), and only then, once the save knows that it writes, does the
// file take the target's place (commit). Until then the old target keeps all of its bytes; a
// prepared file that is never committed is removed with this object. The backup is a copy of
// `like` (the rules above; in a folder that takes no new file, the existing target is written
// at commit). Its name is never written through: a symbolic link there is refused, as in a
// folder that others may write it could lead anywhere.
class PreparedBackup
{
public:
    PreparedBackup();
    ~PreparedBackup();
    PreparedBackup(PreparedBackup &&) noexcept;
    PreparedBackup &operator=(PreparedBackup &&) noexcept;

    // Why the preparation failed (copied false), or nothing.
    [[nodiscard]] const CopyResult &prepared() const;
    // Puts the prepared file in the target's place; the result of the whole copy.
    [[nodiscard]] CopyResult commit();

    struct State;

private:
    friend PreparedBackup prepareBackup(std::span<const std::uint8_t>, const std::string &,
                                        const FileStream &);
    std::unique_ptr<State> m_state;
};

// Prepares `target` to become a file holding exactly `bytes` (see PreparedBackup). Never throws
// for a failure of the files: prepared() says why.
[[nodiscard]] PreparedBackup prepareBackup(std::span<const std::uint8_t> bytes,
                                           const std::string &target, const FileStream &like);

// Removes our temporary files that a crash left in `folder` (named as copyFile names them,
// regular files of this user, not changed for `olderThan`); what cannot be removed stays.
void removeLeftoverTemporaries(const std::string &folder,
                               std::chrono::seconds olderThan = std::chrono::seconds(60));

} // namespace veltrix
