#pragma once

// Where the game keeps its pilots: the "PlayerProfiles" folder of the installation that the
// game's registry entry names.

#include "platform/Registry.h"
#include "platform/VirtualStore.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The profile files of a folder, as scanFolder() lists them; tests put their own in its place.
using FolderLister = std::function<std::vector<std::string>(const std::string &folder)>;

// scanFolder() with the profiles' pattern.
[[nodiscard]] FolderLister profileScanner();

struct FoundProfileFolder
{
    std::string folder;      // the profile folder, with no trailing separator
    std::string installPath; // the install folder as a host path; empty without a value
    RegistryLookup registry; // what the look-up found, and where
    std::string explanation; // how the folder was found, or why the registry gave none
    // The user's VirtualStore copy of the folder below the install path, when Windows keeps one
    // for the game; empty when the install path lies in no folder Windows protects.
    std::string virtualStoreFolder;
    // When `folder` is that copy: the folder below the install path, whose profiles the game
    // still sees where the copy has none of the same name. Empty otherwise.
    std::string originalFolder;
};

// The install path read from the registry, then the host's separator and "PlayerProfiles".
// With no key or no value the install path is empty, so the folder is a separator and
// "PlayerProfiles". A value from a Wine or Proton prefix is a Windows path: install path and
// folder are turned into host paths through the prefix's drive links, matching the folders
// without regard to case as Wine does for the game (hostPathInPrefix()). A value that is not a
// string throws RegistryTypeError (from `read`), and no folder is found.
//
// On Windows, when the folder lies in one that Windows protects (virtualStoreCopy()) and the
// user's VirtualStore copy of it holds profiles (`list`), that copy is the folder: the game
// reads and writes its profiles there. A value from a Wine or Proton prefix has no such copy.
[[nodiscard]] FoundProfileFolder findProfileFolder(
    const RegistryReader &read,
    const VirtualStoreEnvironment &virtualStore = VirtualStoreEnvironment::fromProcess(),
    const FolderLister &list = profileScanner());

// A Wine or Proton prefix the search knows of whose C: drive is there, and who keeps it.
struct PrefixDrive
{
    std::string launcher; // "Heroic", "Steam", ... (RegistryPrefix)
    std::string prefix;
    std::string drive; // the prefix's drive_c
};

// The prefixes of `lookup` (every one the search knows of, in its order) whose drive_c is a
// folder. Off Windows only; empty on Windows.
[[nodiscard]] std::vector<PrefixDrive> prefixDrives(const RegistryLookup &lookup);

// Where a player most likely finds the profiles by hand: `found.folder` where it is a folder;
// else the C: drive of the prefix that had the key, where it is one of `drives`; else the first
// of `drives`; else `home`.
[[nodiscard]] std::string likelyProfilePlace(const FoundProfileFolder &found,
                                             const std::vector<PrefixDrive> &drives,
                                             const std::string &home);

// One profile the game sees in a found folder.
struct ListedProfile
{
    std::string folder;
    std::string name;
};

// The profiles of `found.folder`, and where that is the VirtualStore copy, those of the
// original folder for which the copy has no file of the same name (names compare without
// regard to case, as on Windows): the folder as the game sees it. In name order, as
// scanFolder() orders them.
[[nodiscard]] std::vector<ListedProfile> listProfiles(const FoundProfileFolder &found,
                                                      const FolderLister &list = profileScanner());

} // namespace veltrix
