#pragma once

// Reading and writing profile files: the record, and the state of a file as read, by which a
// save tells whether another program has written it since.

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

    // Whether `bytes` holds the whole file.
    [[nodiscard]] bool whole() const { return bytes.size() == size; }
    // Whether both readings found the same size and the same first bytes.
    [[nodiscard]] bool sameAs(const ProfileState &other) const;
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
// returns false, and writes nothing, when another program has written it since.
[[nodiscard]] bool WriteProfileIfUnchanged(const std::string &FileName,
                                           const PlayerProfile &profile,
                                           const ProfileState &expected);

} // namespace veltrix
