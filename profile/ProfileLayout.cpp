// Packing and unpacking the profile's bytes: each field's bits taken from or put into its file
// byte, the bits of no field kept.

#include "profile/ProfileLayout.h"

#include "profile/ProfileFields.h"

#include <algorithm>
#include <array>

namespace veltrix {

namespace {

// `byte` with `value` put in as `field`'s bits, the other bits kept.
std::uint8_t withValue(std::uint8_t byte, Field field, std::uint8_t value)
{
    const FieldBits bits = fieldBits(field);
    const unsigned mask = unsigned(bits.mask) << bits.shift;
    return std::uint8_t((byte & ~mask) | ((unsigned(value) << bits.shift) & mask));
}

} // namespace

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
