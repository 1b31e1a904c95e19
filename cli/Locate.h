#pragma once

// veltrix-cli locate without Qt: the profile folder the editor would use at start-up, how it was
// found, and the profiles in it; or why there is none, and what to do.

#include "cli/Say.h"

#include <string_view>

namespace cli {

// Where the key is looked for, and what to do when no profile is found: for the help too.
[[nodiscard]] std::string_view whereTheKeyIsLooked();
[[nodiscard]] std::string_view locateNextStep();

// Prints what locate prints and returns its exit status: 0 profiles found, 1 none.
[[nodiscard]] int printProfileFolder(const CommandVoice &voice);

} // namespace cli
