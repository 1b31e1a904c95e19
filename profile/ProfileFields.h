#pragma once

// The fields of a profile that the editor changes, described once: where each one's bits lie in
// the file, which values the game has, and the game's words for it and its values. The codec,
// the saving (which merges the user's changes into what another program wrote meanwhile) and
// the command line all go through these.

#include "profile/PlayerProfile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

enum class FieldKind : std::uint8_t
{
    Rank,
    HighestMission,
    Medal,
    Passcode,
    Item
};

// One field: its kind and, for a medal, the mission (0 to 19, by mission number), for a
// passcode the passcode (0 to 34), for an item its flag (0 to 12).
struct Field
{
    FieldKind kind = FieldKind::Rank;
    std::uint8_t index = 0;

    friend constexpr bool operator==(Field, Field) = default;
};

inline constexpr std::size_t kFieldCount = 2 + kMissionCount + kPasscodeCount + kItemCount;

// Every field, in the order in which words list them: rank, highest mission, the medals by
// mission, the passcodes, the items.
[[nodiscard]] const std::array<Field, kFieldCount> &editableFields();

// Every kind, in the order of editableFields().
inline constexpr std::array<FieldKind, 5> kFieldKinds = {FieldKind::Rank, FieldKind::HighestMission,
                                                         FieldKind::Medal, FieldKind::Passcode,
                                                         FieldKind::Item};
// Whether a kind counts missions, so that CHAPTER.MISSION also names what it holds: a highest
// mission is one, a medal is one mission's.
[[nodiscard]] bool countsMissions(FieldKind kind);
// The fields of one kind, in the order of editableFields().
[[nodiscard]] std::span<const Field> fieldsOf(FieldKind kind);

// Where a field lives in a profile file: the value, `mask` wide, at bit `shift` of `byte`.
struct FieldBits
{
    std::size_t byte;
    unsigned shift;
    std::uint8_t mask;
};
[[nodiscard]] FieldBits fieldBits(Field field);

// The highest value of the game (the lowest is 0): rank 15, highest mission 18, medal 3 (gold),
// 1 for a passcode entered or an item owned.
[[nodiscard]] unsigned highestValue(Field field);

[[nodiscard]] std::uint8_t fieldValue(const PlayerProfile &profile, Field field);
// The value as it comes, unchecked: a file may hold any byte.
void putFieldValue(PlayerProfile &profile, Field field, std::uint8_t value);

// The game's name of a value: a rank's, a mission's, a medal's word; nothing where the game has
// none.
[[nodiscard]] std::optional<std::string_view> valueName(Field field, unsigned value);
// The value a name of the game stands for, in any case: a rank's name, a medal's word.
[[nodiscard]] std::optional<unsigned> valueOfName(Field field, std::string_view name);

// Sets a value the game has. A value past highestValue() is refused with the reason and
// nothing changes, unless the profile already holds it: a file may hold odd values, and
// setting them back must not fail.
[[nodiscard]] std::optional<std::string> setFieldValue(PlayerProfile &profile, Field field,
                                                       unsigned value);

// A field found by the numbers and names people use; otherwise why there is none.
struct FieldLookup
{
    std::optional<Field> field;
    std::string error;
};
// The medal of mission `place` of chapter `chapter`, both counted from 1.
[[nodiscard]] FieldLookup medalField(long long chapter, long long place);
// Passcode `number`, counted from 1 as the game shows them.
[[nodiscard]] FieldLookup passcodeField(long long number);
// An item by its key, its full name (any case) or its flag number.
[[nodiscard]] FieldLookup itemField(std::string_view name);

// The same pilot: the same name, as the window shows it (up to its first zero byte; what
// follows may be anything the game left there).
[[nodiscard]] bool samePilot(const PlayerProfile &a, const PlayerProfile &b);

// The fields in which `a` and `b` differ, in the order of editableFields().
[[nodiscard]] std::vector<Field> changedFields(const PlayerProfile &a, const PlayerProfile &b);
// `onto` with the values of `fields` taken from `from`; everything else, the name too, stays.
[[nodiscard]] PlayerProfile withFieldsOf(PlayerProfile onto, const PlayerProfile &from,
                                         std::span<const Field> fields);

// Words, in UTF-8.
[[nodiscard]] std::string rankText(unsigned rank);         // "Major (9)", "unknown rank (200)"
[[nodiscard]] std::string missionText(unsigned mission);   // "chapter 2, mission 3: ... (7)"
[[nodiscard]] std::string passcodeText(unsigned passcode); // "03 HELMQUARTZ (...)" or "05"
// "rank", "highest mission", "medal, chapter 1 mission 2 (...)", "passcode 05", "Advanced
// Lasers".
[[nodiscard]] std::string fieldName(Field field);
// "Major (9)", "chapter 2, mission 3: ... (7)", "gold", "entered", "owned".
[[nodiscard]] std::string valueText(Field field, unsigned value);
// The same in fewer words, for a line of the window: "Chapter 1 Mission 3 medal", "passcode 05",
// "rank", "highest mission", "Advanced Lasers"; and "gold", "entered", "owned", a rank and a
// mission by the game's name alone ("Major", "Escape from Fest"), or as valueText() says one
// that the game has no name for.
[[nodiscard]] std::string briefFieldName(Field field);
[[nodiscard]] std::string briefValueText(Field field, unsigned value);
// One line of a difference: "rank: Cadet (1) -> Major (9)"; a passcode or an item says only
// its new state ("Advanced Lasers: owned").
[[nodiscard]] std::string changeText(Field field, const PlayerProfile &from,
                                     const PlayerProfile &to);

} // namespace veltrix
