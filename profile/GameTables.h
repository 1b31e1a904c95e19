#pragma once

// The game's fixed names, as UTF-8 text. Lookups never read outside a table: a value the game
// does not have gives no name.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace veltrix {

// Index = rank value. Short strings of capacity 24 in the game's own program.
extern const std::array<std::string_view, 16> RankNames;

// One entry per award-grid cell, column by column: entry c * 4 + r is column c, row r
// (chapter r + 1, mission c + 1). The last cell is a filler, not a mission.
extern const std::array<std::string_view, 20> MissionNames;

// One entry per passcode-grid cell, row by row: entry r * 7 + c is passcode r * 7 + c.
// "NN • WORD • description", with the word or the description left out where the game has none.
extern const std::array<std::string_view, 35> PasscodeHints;

// The thirteen items in the order of PlayerProfile::ItemFlags.
extern const std::array<std::string_view, 13> ItemNames;
// The short keys that name the items on the command line and in JSON ("lasers", "falcon", ...).
extern const std::array<std::string_view, 13> ItemKeys;

// Medal levels 0 to 3, as words.
extern const std::array<std::string_view, 4> MedalWords;

inline constexpr std::size_t kRankCount = 16;
inline constexpr std::size_t kMissionNameCount = 20;
inline constexpr std::size_t kHighestSteppedMission = 18; // 19 names the filler cell
inline constexpr std::size_t kFirstInsignia = 10;         // items from here on are insignia

[[nodiscard]] constexpr bool isInsignia(std::size_t flag)
{
    return flag >= kFirstInsignia;
}

[[nodiscard]] std::optional<std::string_view> rankName(unsigned rank);
// A rank by its name, in any case of the letters A to Z.
[[nodiscard]] std::optional<unsigned> rankOfName(std::string_view name);
// A medal level by its word, in any case.
[[nodiscard]] std::optional<unsigned> medalOfWord(std::string_view word);
// An item by its key or its full name, in any case.
[[nodiscard]] std::optional<std::size_t> itemOfName(std::string_view name);
// By mission number 0 to 19 (chapter number / 5 + 1, mission number % 5 + 1).
[[nodiscard]] std::optional<std::string_view> missionName(unsigned mission);
[[nodiscard]] std::optional<std::string_view> missionNameOfCell(int column, int row);
[[nodiscard]] std::optional<std::string_view> passcodeHintOfCell(int column, int row);

// The passcode word and what it does, taken apart from its hint text; either may be empty.
struct PasscodeParts
{
    std::string_view word;
    std::string_view description;
};
[[nodiscard]] std::optional<PasscodeParts> passcodeParts(unsigned passcode);

} // namespace veltrix
