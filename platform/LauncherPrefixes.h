#pragma once

// The Wine prefixes that the game launchers of Linux keep in a home folder, native and as
// Flatpaks, in the order the registry search tries them (Registry_wine.cpp). What each
// launcher's files hold is in LauncherConfig.h; where they lie:
//
//   Heroic        ~/.config/heroic, Flatpak ~/.var/app/com.heroicgameslauncher.hgl/config/heroic
//                 (Electron's appData, which the Flatpak moves): of each, config.json and each
//                 GamesConfig/*.json; then every folder of the prefix folder, which config.json
//                 names and which is ~/Games/Heroic/Prefixes otherwise (constants/paths.ts; in
//                 the Flatpak too, as its home folder is the user's). A folder there holding
//                 `pfx` is a Proton prefix's. The files come first, so that a prefix is named
//                 by the installation whose game uses it.
//   Lutris        games/*.yml of ~/.config/lutris, which Lutris uses where it exists, and of
//                 ~/.local/share/lutris, which it uses otherwise (lutris/settings.py); Flatpak:
//                 ~/.var/app/net.lutris.Lutris/config/lutris and .../data/lutris.
//   Bottles       every folder of ~/.local/share/bottles/bottles (XDG data: Flatpak
//                 ~/.var/app/com.usebottles.bottles/data/bottles/bottles), or of the folder that
//                 data.yml beside it names; a folder with placeholder.yml stands for the bottle
//                 at the path that file holds.
//   PlayOnLinux   every folder of ~/.PlayOnLinux/wineprefix (POL_USER_ROOT/wineprefix,
//                 python/lib/Variables.py); its maker has no Flatpak of it.
//   CrossOver     every bottle folder (one with cxbottle.conf) of ~/.cxoffice, the user's setup
//                 folder of CrossOver Linux (CodeWeavers' manual, "Directory Structure").
//
// Folders are taken in name order, so the order never depends on the file system. The files
// are other programs': only regular files of at most kMaxLauncherConfigSize bytes are read, so
// that a pipe, a device or a huge file in a config's place costs nothing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrix {

inline constexpr std::uintmax_t kMaxLauncherConfigSize = 1u << 20;

// The folders, below the home folder, of which one at least is there where a launcher is.
inline constexpr std::array<const char *, 10> kLauncherFolders = {
    ".config/heroic",       ".var/app/com.heroicgameslauncher.hgl",
    "Games/Heroic",         ".config/lutris",
    ".local/share/lutris",  ".var/app/net.lutris.Lutris",
    ".local/share/bottles", ".var/app/com.usebottles.bottles",
    ".PlayOnLinux",         ".cxoffice"};

// One place a launcher's files lead to: a prefix to search, or a file that led nowhere.
struct LauncherPlace
{
    std::string launcher;         // "Heroic", "Lutris (Flatpak)", ...
    std::filesystem::path prefix; // empty for a file that led nowhere
    std::string problem;          // then: "<file>: <why>"
};

// The places of every launcher in `home`, in search order. A prefix may come more than once.
// Called only where one of kLauncherFolders is there (Registry_wine.cpp), so that a home without
// launchers costs ten looks and no walk.
[[nodiscard]] std::vector<LauncherPlace> launcherPlaces(const std::filesystem::path &home);

} // namespace veltrix
