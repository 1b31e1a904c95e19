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

// Makes `target` a byte copy of the file `source`, replacing an existing `target`. The source is
// never changed: a target that is the source itself, also through a hard or symbolic link, is
// refused. The target is never left half-written: the bytes go into a temporary file in the
// target's folder (a short name, which fits beside any legal target name), which is flushed
// and only then renamed over the target; on any failure the temporary file is removed and an
// existing target keeps all of its bytes. Off Windows, a folder that cannot take a new file but
// holds a writable target gets the bytes written into the target itself; a failure part way
// then says that the target may be damaged. That target must be a regular file of the user's
// own with no other name: a symbolic link or a hard link there is refused, so that the file it
// shares its name or bytes with keeps them. A read-only target is refused, as on the game's
// platform. The copy keeps the source's permission bits (its owner may always write it) and
// its modification time; a replaced target keeps its owner where the system allows. A target
// that is a symbolic link to another file is replaced by the copy; the file it pointed to
// stays as it was.
[[nodiscard]] CopyResult copyFile(const std::string &source, const std::string &target);

// Makes `target` a file holding exactly `bytes`, with the same care as copyFile: the bytes go
// into a temporary file beside it, flushed, then renamed over the target; an existing target
// keeps all of its bytes on any failure; a read-only target, a folder or anything but a regular
// file is refused; the in-place fallback for a folder that takes no new file as in copyFile.
// A new file gets the permissions a new file of the user gets (0666 less the umask on POSIX);
// a replaced one keeps its own permission bits.
[[nodiscard]] CopyResult writeFileBytes(std::span<const std::uint8_t> bytes,
                                        const std::string &target);

// A backup made in two steps: its bytes first go into a temporary file beside the target and
// reach the disk (prepareBackup), and only then, once the save knows that it writes, does the
// file take the target's place (commit). Until then the old target keeps all of its bytes; a
// prepared file that is never committed is removed with this object. The backup keeps the
// permission bits of `like` (its owner may always write it) and its modification time, as
// copyFile keeps the source's. A folder that takes no new file gets the bytes written into
// an existing target itself at commit, with the care of copyFile's fallback.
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
