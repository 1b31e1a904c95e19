#pragma once

// Reading and writing profile files: the record, and the state of a file as read, by which a
// save tells whether another program has written it since.

#include "platform/FileStream.h"
#include "profile/PlayerProfile.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrix {

// A file that opened but cannot be a player profile (too short to hold the profile's bytes).
class ProfileFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Fills `profile` from the profile file at `path`. The record changes only when the whole read
// succeeds. Throws FileOpenError ("Cannot open file <path>"), ProfileFormatError for a file
// shorter than a profile, FileIoError for a read the system fails.
void ReadProfile(const std::string &path, PlayerProfile &profile);

// Writes the editable fields of `profile` into the existing profile file `FileName`, in one
// write of the span they lie in, so that a failure leaves the file with all of its old bytes
// or all of its new ones, and flushes them to the disk before it returns. Nothing is created or
// truncated, and no byte outside the editable fields changes (the unshown bits are carried
// over). Throws FileOpenError, ProfileFormatError (before writing anything) and FileIoError
// (failed or short write, flush, close).
void WriteProfile(const std::string &FileName, const PlayerProfile &profile);

// A profile file as it was read: its record, its size and its first bytes, by which a later
// reading tells whether another program has written it since; with ProfileRead::Whole, all of
// its bytes (up to kMaxKeptProfileSize).
struct ProfileState
{
    PlayerProfile profile;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> bytes;
    // The file that was read (not the name: a file renamed over it is another one).
    FileStream::Identity file;

    // Whether `bytes` holds the whole file.
    [[nodiscard]] bool whole() const { return bytes.size() == size; }
    // Whether both readings found the same size and the same first bytes.
    [[nodiscard]] bool sameAs(const ProfileState &other) const;
    // Whether both readings found the same size and every byte the same (as far as both kept).
    [[nodiscard]] bool sameBytes(const ProfileState &other) const
    {
        return size == other.size && bytes == other.bytes;
    }
};

// The largest profile file whose bytes ProfileRead::Whole keeps; the game's are a few hundred.
inline constexpr std::uint64_t kMaxKeptProfileSize = 1u << 20;

enum class ProfileRead
{
    Head,       // the first bytes, enough for the record
    ForWriting, // the same, from the file opened for writing: one we may not write is refused
    Whole,      // all the bytes, when the file is no larger than kMaxKeptProfileSize
};

// Reads `path` as ReadProfile does, and what else `how` asks for. Throws as ReadProfile (and
// FileOpenError for a file that cannot be opened for writing, with ProfileRead::ForWriting).
[[nodiscard]] ProfileState ReadProfileState(const std::string &path,
                                            ProfileRead how = ProfileRead::Head);

// WriteProfile, provided that the file still has the size and the first bytes of `expected`:
// returns false, and writes nothing, when another program has written it since, or when the
// name stands for another file by now (one renamed over it). Goes through one OpenProfile.
[[nodiscard]] bool WriteProfileIfUnchanged(const std::string &FileName,
                                           const PlayerProfile &profile,
                                           const ProfileState &expected);

// A profile opened once for a save: the lock, every reading, the compare, the write and the
// flush go through this one descriptor (one handle on Windows), and stillNamed() tells whether
// the name still stands for the file that was opened, so that a file swapped in meanwhile (a
// new one renamed over it, or a symbolic link) is never written by mistake.
class OpenProfile
{
public:
    // Opens `path` for reading and writing, sharing it with every other program (the game
    // must stay free to write it while a save waits). A symbolic link as the last component is
    // followed only when it leads to `linkedTo`, the file the profile was last read from: a link
    // put in the place of a profile is not written through. Throws FileOpenError.
    OpenProfile(const std::string &path, const std::optional<FileStream::Identity> &linkedTo);

    [[nodiscard]] const std::string &path() const noexcept { return m_file.path(); }
    [[nodiscard]] FileStream::Identity identity() const noexcept { return m_identity; }
    [[nodiscard]] const FileStream &stream() const noexcept { return m_file; }
    [[nodiscard]] std::uint64_t size() const { return m_file.size(); }

    // The lock of FileLock, taken on this descriptor; false while another holder has it.
    [[nodiscard]] bool tryLock() { return m_file.tryLock(); }
    // The file as it is now, as ReadProfileState(ProfileRead::Whole) reads it. Throws
    // ProfileFormatError for a file shorter than a profile, FileIoError.
    [[nodiscard]] ProfileState read();
    // Whether the name still stands for the file opened (nothing renamed over it or swapped in).
    [[nodiscard]] bool stillNamed() const;
    // Writes the editable fields of `profile` onto `base`, a reading of this file, in one write
    // of their span, and flushes it to the disk, as WriteProfile; returns the file as written.
    // Throws FileIoError (nothing written, or the old bytes put back where it could).
    ProfileState write(const PlayerProfile &profile, const ProfileState &base);
    // Throws FileIoError if the system reports a failure while closing.
    void close() { m_file.close(); }

private:
    FileStream m_file;
    FileStream::Identity m_identity;
};

} // namespace veltrix
