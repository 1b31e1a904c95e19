#pragma once

// Where a profile file keeps what the editor shows, and how those bytes are packed. Pure
// functions on bytes: the file operations live in ProfileFile.h.

#include "profile/PlayerProfile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace veltrix {

namespace layout {
inline constexpr std::size_t kNameLength = 3; // read with the name and discarded
inline constexpr std::size_t kNameFirst = 4;  // 19 character bytes, 4 to 22
inline constexpr std::size_t kRank = 49;
inline constexpr std::size_t kHighestMission = 50;
inline constexpr std::size_t kMedalsFirst = 83; // 5 bytes, 2 bits per mission
inline constexpr std::size_t kItems1 = 89;      // flags 0 to 5 in bits 2 to 7
inline constexpr std::size_t kItems2 = 90;      // flags 6 to 9 in bits 0 to 3, 10 to 12 in 5 to 7
inline constexpr std::size_t kPasscodesFirst = 156; // 5 bytes, 1 bit per passcode
inline constexpr std::size_t kMinimumSize = 161;    // holds every position above

// The span that a write rewrites: from the rank to the last passcode byte.
inline constexpr std::size_t kWriteFirst = kRank;
inline constexpr std::size_t kWriteEnd = kPasscodesFirst + 5;

// Bits the editor does not show. They are carried over from the file on every write.
inline constexpr std::uint8_t kItems1Unshown = 0x03;
inline constexpr std::uint8_t kItems2Unshown = 0x10;
inline constexpr std::uint8_t kLastPasscodeUnshown = 0xF8;
} // namespace layout

// Fills every field of `profile` from the first kMinimumSize bytes of a profile file.
void decodeProfile(std::span<const std::uint8_t, layout::kMinimumSize> bytes,
                   PlayerProfile &profile);

// Puts the editable fields of `profile` into the image of a profile file: rank, highest
// mission, medals, items and passcodes. Every other byte, the unshown bits included, stays.
void encodeProfile(const PlayerProfile &profile,
                   std::span<std::uint8_t, layout::kMinimumSize> bytes);

} // namespace veltrix
