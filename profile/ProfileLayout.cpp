#include "profile/ProfileLayout.h"

#include <algorithm>

namespace veltrix {

void unpackMedalByte(std::size_t b, std::uint8_t value, Medals &medals)
{
    for (std::size_t j = 0; j < 4; ++j) {
        const std::size_t mission = 4 * b + j;
        medals[medalIndexOfMission(mission)] = static_cast<std::uint8_t>((value >> (2 * j)) & 3);
    }
}

std::uint8_t packMedalByte(std::size_t b, const Medals &medals)
{
    unsigned value = 0;
    for (std::size_t j = 0; j < 4; ++j) {
        const std::size_t mission = 4 * b + j;
        value |= (medals[medalIndexOfMission(mission)] & 3u) << (2 * j);
    }
    return static_cast<std::uint8_t>(value);
}

void unpackPasscodeByte(std::size_t b, std::uint8_t value, Passcodes &passcodes)
{
    for (std::size_t t = 0; t < 8 && 8 * b + t < kPasscodeCount; ++t)
        passcodes[8 * b + t] = static_cast<std::uint8_t>((value >> t) & 1);
}

std::uint8_t packPasscodeByte(std::size_t b, const Passcodes &passcodes, std::uint8_t keep)
{
    unsigned value = 0;
    for (std::size_t t = 0; t < 8 && 8 * b + t < kPasscodeCount; ++t)
        value |= (passcodes[8 * b + t] & 1u) << t;
    if (8 * b + 8 > kPasscodeCount)
        value |= keep & layout::kLastPasscodeUnshown;
    return static_cast<std::uint8_t>(value);
}

void unpackItemBytes(std::uint8_t byte89, std::uint8_t byte90, ItemFlags &flags)
{
    for (std::size_t i = 0; i <= 5; ++i)
        flags[i] = static_cast<std::uint8_t>((byte89 >> (i + 2)) & 1);
    for (std::size_t i = 6; i <= 9; ++i)
        flags[i] = static_cast<std::uint8_t>((byte90 >> (i - 6)) & 1);
    for (std::size_t i = 10; i <= 12; ++i)
        flags[i] = static_cast<std::uint8_t>((byte90 >> (i - 5)) & 1);
}

std::uint8_t packItemByte89(const ItemFlags &flags, std::uint8_t keep)
{
    unsigned value = keep & layout::kItems1Unshown;
    for (std::size_t i = 0; i <= 5; ++i)
        value |= (flags[i] & 1u) << (i + 2);
    return static_cast<std::uint8_t>(value);
}

std::uint8_t packItemByte90(const ItemFlags &flags, std::uint8_t keep)
{
    unsigned value = keep & layout::kItems2Unshown;
    for (std::size_t i = 6; i <= 9; ++i)
        value |= (flags[i] & 1u) << (i - 6);
    for (std::size_t i = 10; i <= 12; ++i)
        value |= (flags[i] & 1u) << (i - 5);
    return static_cast<std::uint8_t>(value);
}

void decodeProfile(std::span<const std::uint8_t, layout::kMinimumSize> bytes,
                   PlayerProfile &profile)
{
    using namespace layout;
    // The byte before the name sits where the short string keeps its length; the name always
    // has all 19 characters.
    profile.PilotName.length = 19;
    std::copy_n(bytes.begin() + kNameFirst, 19, profile.PilotName.chars.begin());
    profile.Rank = bytes[kRank];
    profile.HighestMission = bytes[kHighestMission];
    for (std::size_t b = 0; b < 5; ++b)
        unpackMedalByte(b, bytes[kMedalsFirst + b], profile.Medals);
    for (std::size_t b = 0; b < 5; ++b)
        unpackPasscodeByte(b, bytes[kPasscodesFirst + b], profile.Passcodes);
    unpackItemBytes(bytes[kItems1], bytes[kItems2], profile.ItemFlags);
}

void encodeProfile(const PlayerProfile &profile,
                   std::span<std::uint8_t, layout::kMinimumSize> bytes)
{
    using namespace layout;
    bytes[kRank] = profile.Rank;
    bytes[kHighestMission] = profile.HighestMission;
    for (std::size_t b = 0; b < 5; ++b)
        bytes[kMedalsFirst + b] = packMedalByte(b, profile.Medals);
    for (std::size_t b = 0; b < 5; ++b)
        bytes[kPasscodesFirst + b] =
            packPasscodeByte(b, profile.Passcodes, bytes[kPasscodesFirst + b]);
    bytes[kItems1] = packItemByte89(profile.ItemFlags, bytes[kItems1]);
    bytes[kItems2] = packItemByte90(profile.ItemFlags, bytes[kItems2]);
}

} // namespace veltrix
