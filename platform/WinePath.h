#pragma once

// A Windows path as the programs of a Wine prefix see it, turned into the host's path.

#include <optional>
#include <string>

namespace veltrix {

// The host path of `windowsPath` ("C:\Games\Halvorn") as the programs of the Wine prefix
// `prefix` see it: the drive through the prefix's `dosdevices/<letter>:` link (the letter in
// either case), each further component matched without regard to case against the host's
// folders, as Wine does; from the first component that does not exist on, the spelling given
// is kept. Both "\" and "/" separate; "." and ".." are resolved. Nothing when the path does not
// start with a drive letter and ":". A drive without a link gives the path below its would-be
// link, which does not exist.
[[nodiscard]] std::optional<std::string> hostPathInPrefix(const std::string &prefix,
                                                          const std::string &windowsPath);

} // namespace veltrix
