// Packing and unpacking the profile's bytes: each field's bits taken from or put into its file
// byte, the bits of no field kept.

#include "profile/ProfileLayout.h"

#include "profile/ProfileFields.h"

#include <algorithm>
#include <array>

namespace veltrix {

namespace {

// The value of `field` in `byte`, and `byte` with `value` put in, the other bits kept.
std::uint8_t valueIn(std::uint8_t byte, Field field)
{
    const FieldBits bits = fieldBits(field);
    return std::uint8_t((byte >> bits.shift) & bits.mask);
}

std::uint8_t withValue(std::uint8_t byte, Field field, std::uint8_t value)
{
    const FieldBits bits = fieldBits(field);
    const unsigned mask = unsigned(bits.mask) << bits.shift;
    return std::uint8_t((byte & ~mask) | ((unsigned(value) << bits.shift) & mask));
}

// Runs `visit` for every field whose bits lie in file byte `byte`.
template<typename Visit> void forFieldsIn(std::size_t byte, Visit visit)
{
    for (const Field field : editableFields()) {
        if (fieldBits(field).byte == byte)
            visit(field);
    }
}

// Fills the fields of one file byte into `profile`.
void unpackByte(std::size_t byte, std::uint8_t value, PlayerProfile &profile)
{
    forFieldsIn(byte, [&](Field field) { putFieldValue(profile, field, valueIn(value, field)); });
}

// One file byte with the fields of `profile` put in; the bits of no field come from `keep`.
std::uint8_t packByte(std::size_t byte, const PlayerProfile &profile, std::uint8_t keep)
{
    forFieldsIn(byte,
                [&](Field field) { keep = withValue(keep, field, fieldValue(profile, field)); });
    return keep;
}

} // namespace

void unpackMedalByte(std::size_t b, std::uint8_t value, Medals &medals)
{
    PlayerProfile p;
    p.Medals = medals;
    unpackByte(layout::kMedalsFirst + b, value, p);
    medals = p.Medals;
}

std::uint8_t packMedalByte(std::size_t b, const Medals &medals)
{
    PlayerProfile p;
    p.Medals = medals;
    return packByte(layout::kMedalsFirst + b, p, 0);
}

void unpackPasscodeByte(std::size_t b, std::uint8_t value, Passcodes &passcodes)
{
    PlayerProfile p;
    p.Passcodes = passcodes;
    unpackByte(layout::kPasscodesFirst + b, value, p);
    passcodes = p.Passcodes;
}

std::uint8_t packPasscodeByte(std::size_t b, const Passcodes &passcodes, std::uint8_t keep)
{
    PlayerProfile p;
    p.Passcodes = passcodes;
    return packByte(layout::kPasscodesFirst + b, p,
                    8 * b + 8 > kPasscodeCount ? keep & layout::kLastPasscodeUnshown : 0);
}

void unpackItemBytes(std::uint8_t byte89, std::uint8_t byte90, ItemFlags &flags)
{
    PlayerProfile p;
    p.ItemFlags = flags;
    unpackByte(layout::kItems1, byte89, p);
    unpackByte(layout::kItems2, byte90, p);
    flags = p.ItemFlags;
}

std::uint8_t packItemByte89(const ItemFlags &flags, std::uint8_t keep)
{
    PlayerProfile p;
    p.ItemFlags = flags;
    return packByte(layout::kItems1, p, keep & layout::kItems1Unshown);
}

std::uint8_t packItemByte90(const ItemFlags &flags, std::uint8_t keep)
{
    PlayerProfile p;
    p.ItemFlags = flags;
    return packByte(layout::kItems2, p, keep & layout::kItems2Unshown);
}

void decodeProfile(std::span<const std::uint8_t, layout::kMinimumSize> bytes,
                   PlayerProfile &profile)
{
    using namespace layout;
    // The byte before the name sits where the short string keeps its length; the name always
    // has all 19 characters.
    profile.PilotName.length = 19;
    std::copy_n(bytes.begin() + kNameFirst, 19, profile.PilotName.chars.begin());
    // Where each field lies, looked up once: show decodes thousands of profiles.
    static const std::array<FieldBits, kFieldCount> where = [] {
        std::array<FieldBits, kFieldCount> all{};
        for (std::size_t i = 0; i < kFieldCount; ++i)
            all[i] = fieldBits(editableFields()[i]);
        return all;
    }();
    for (std::size_t i = 0; i < kFieldCount; ++i)
        putFieldValue(profile, editableFields()[i],
                      std::uint8_t((bytes[where[i].byte] >> where[i].shift) & where[i].mask));
}

void encodeProfile(const PlayerProfile &profile,
                   std::span<std::uint8_t, layout::kMinimumSize> bytes)
{
    // Bit by bit: whatever lies in no field stays as the file has it.
    for (const Field field : editableFields()) {
        std::uint8_t &byte = bytes[fieldBits(field).byte];
        byte = withValue(byte, field, fieldValue(profile, field));
    }
}

} // namespace veltrix
