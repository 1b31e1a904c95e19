#pragma once

// The pilot as the editor holds it: name, rank, highest mission, medals, passcodes and items,
// and the arithmetic of missions, chapters and grid cells.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace veltrix {

// A length byte followed by a fixed number of character bytes (8-bit Windows-1252).
template<std::size_t Capacity> struct ShortString
{
    std::uint8_t length = 0;
    std::array<std::uint8_t, Capacity> chars{};

    friend bool operator==(const ShortString &, const ShortString &) = default;
};

inline constexpr std::size_t kMissionCount = 20;
inline constexpr std::size_t kPasscodeCount = 35;
inline constexpr std::size_t kItemCount = 13;
inline constexpr std::size_t kChapterCount = 4;
inline constexpr std::size_t kMissionsPerChapter = 5;

// The shown pilot. Medals are held column by column of the 5 x 4 award grid (cell (c, r) is
// element c * 4 + r), passcodes row by row of the 7 x 5 passcode grid (cell (c, r) is element
// r * 7 + c), items in the order of itemFlagNames().
struct PlayerProfile
{
    ShortString<19> PilotName;
    std::uint8_t Rank = 0;
    std::uint8_t HighestMission = 0;
    std::array<std::uint8_t, kMissionCount> Medals{};
    std::array<std::uint8_t, kPasscodeCount> Passcodes{};
    std::array<std::uint8_t, kItemCount> ItemFlags{};

    friend bool operator==(const PlayerProfile &, const PlayerProfile &) = default;
};

// Mission k is chapter k / 5 + 1, mission k % 5 + 1 of it, and sits in award-grid column
// k % 5, row k / 5.
[[nodiscard]] constexpr std::size_t medalIndexOfMission(std::size_t mission)
{
    return (mission % 5) * 4 + mission / 5;
}
// The chapter of mission k and its place in that chapter, both counted from 1 as the game
// shows them.
[[nodiscard]] constexpr unsigned chapterOfMission(std::size_t mission)
{
    return unsigned(mission / kMissionsPerChapter + 1);
}
[[nodiscard]] constexpr unsigned placeInChapter(std::size_t mission)
{
    return unsigned(mission % kMissionsPerChapter + 1);
}
// Mission `place` of chapter `chapter`, both counted from 1; nothing outside the award grid.
[[nodiscard]] constexpr std::optional<std::size_t> missionOfChapter(long long chapter,
                                                                    long long place)
{
    if (chapter < 1 || chapter > static_cast<long long>(kChapterCount) || place < 1 ||
        place > static_cast<long long>(kMissionsPerChapter))
        return std::nullopt;
    return std::size_t((chapter - 1) * static_cast<long long>(kMissionsPerChapter) + place - 1);
}
[[nodiscard]] constexpr std::size_t medalIndexOfCell(std::size_t column, std::size_t row)
{
    return column * 4 + row;
}
[[nodiscard]] constexpr std::size_t passcodeIndexOfCell(std::size_t column, std::size_t row)
{
    return row * 7 + column;
}

} // namespace veltrix
