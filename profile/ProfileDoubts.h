#pragma once

// Whether a file read as a profile looks like one. The reader takes any file that is long enough,
// so a text file or a picture given a profile's name reads as a pilot too. The game never puts a
// control character into a name, nor a rank or a mission far past its own tables: those give such
// a file away. Values just past the tables are odd but not foreign (other tools write them), and
// are not doubted.

#include "profile/PlayerProfile.h"

#include <string>
#include <vector>

namespace veltrix {

// Ranks and missions from these on are far past the game's tables (twice their size).
inline constexpr unsigned kFarRank = 32;
inline constexpr unsigned kFarMission = 40;

// What in `profile` no profile of the game holds, one phrase each ("rank 101 is far past the
// game's ranks, 0 to 15"); empty when it looks like a player profile.
[[nodiscard]] std::vector<std::string> profileDoubts(const PlayerProfile &profile);

} // namespace veltrix
