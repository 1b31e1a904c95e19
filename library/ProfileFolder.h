#pragma once

// Where the game keeps its pilots: the "PlayerProfiles" folder of the installation that the
// game's registry entry names.

#include "platform/Registry.h"

#include <functional>
#include <string>
#include <string_view>

namespace veltrix {

inline constexpr std::string_view kInstallKey =
    "\\Software\\Morvane Entertainment Company LLC\\Halvorn\\v1.0";
inline constexpr std::string_view kInstallValue = "Install Path";
inline constexpr std::string_view kProfileFolderName = "PlayerProfiles";

// A look-up of a string value under HKEY_LOCAL_MACHINE, as readMachineString() does; tests and
// the window's tests put their own in its place.
using RegistryReader =
    std::function<RegistryLookup(const std::string &key, const std::string &valueName)>;

// readMachineString() with this process's environment.
[[nodiscard]] RegistryReader machineRegistry();

struct FoundProfileFolder
{
    std::string folder;      // the profile folder, with no trailing separator
    std::string installPath; // the install folder as a host path; empty without a value
    RegistryLookup registry; // what the look-up found, and where
    std::string explanation; // how the folder was found, or why the registry gave none
};

// The install path read from the registry, then the host's separator and "PlayerProfiles".
// With no key or no value the install path is empty, so the folder is a separator and
// "PlayerProfiles". A value from a Wine or Proton prefix is a Windows path: install path and
// folder are turned into host paths through the prefix's drive links, matching the folders
// without regard to case as Wine does for the game (hostPathInPrefix()). A value that is not a
// string throws RegistryTypeError (from `read`), and no folder is found.
[[nodiscard]] FoundProfileFolder findProfileFolder(const RegistryReader &read);

} // namespace veltrix
