// The signs that a file read as a profile is none: control characters in the name, a rank or a
// mission far past the game's tables.

#include "profile/ProfileDoubts.h"

#include "profile/GameTables.h"

#include <algorithm>

namespace veltrix {

std::vector<std::string> profileDoubts(const PlayerProfile &profile)
{
    std::vector<std::string> doubts;
    const auto &chars = profile.PilotName.chars;
    const auto end = std::find(chars.begin(), chars.end(), std::uint8_t(0));
    const auto control =
        std::count_if(chars.begin(), end, [](std::uint8_t c) { return c < 0x20 || c == 0x7F; });
    if (control > 0)
        doubts.push_back("the name holds " + std::to_string(control) +
                         (control == 1 ? " control character" : " control characters"));
    if (profile.Rank >= kFarRank)
        doubts.push_back("rank " + std::to_string(profile.Rank) +
                         " is far past the game's ranks, 0 to " + std::to_string(kRankCount - 1));
    if (profile.HighestMission >= kFarMission)
        doubts.push_back("mission " + std::to_string(profile.HighestMission) +
                         " is far past the game's missions, 0 to " +
                         std::to_string(kHighestSteppedMission));
    return doubts;
}

} // namespace veltrix
