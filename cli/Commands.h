#pragma once

// The commands of veltrix-cli, one source file each; main() lists them in this order.

#include "cli/CommandLine.h"

namespace cli {

[[nodiscard]] Command locateCommand();
[[nodiscard]] Command showCommand();
[[nodiscard]] Command setCommand();
[[nodiscard]] Command restoreCommand();
[[nodiscard]] Command diffCommand();
[[nodiscard]] Command demoCommand();

} // namespace cli
