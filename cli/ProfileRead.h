#pragma once

// A profile from a command's argument without Qt: a file named by its bytes as given, or standard
// input for "-". Failures throw std::exception with the message to show.

#include "profile/PlayerProfile.h"

#include <string>
#include <string_view>

namespace cli {

[[nodiscard]] bool isStandardInputArgument(std::string_view argument);

[[nodiscard]] veltrix::PlayerProfile readProfileArgument(const std::string &argument);

} // namespace cli
