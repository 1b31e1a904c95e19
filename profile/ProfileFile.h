#pragma once

#include "profile/PlayerProfile.h"

#include <stdexcept>
#include <string>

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
// or all of its new ones. Nothing is created or truncated, and no byte outside the editable
// fields changes (the unshown bits are carried over). Throws FileOpenError,
// ProfileFormatError (before writing anything) and FileIoError (failed or short write, close).
void WriteProfile(const std::string &FileName, const PlayerProfile &profile);

} // namespace veltrix
