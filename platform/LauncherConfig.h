#pragma once

// What the game launchers of Linux write about their games' Wine prefixes, read from the text of
// their files as each launcher itself reads it. A path comes back as the launcher would use it
// (its "~" expanded as that launcher expands it), not yet checked to be absolute or to exist.
// Each reader throws LauncherConfigError, saying why, for a text the launcher could not use.
//
// Heroic (its own source: src/backend/game_config.ts, config.ts, launcher.ts, constants/paths.ts)
//   GamesConfig/<app>.json, written with JSON.stringify(…, null, 2):
//     { "<app>": { "winePrefix": "…", "wineVersion": { "type": "wine", … }, … },
//       "version": "v0", "explicit": true }
//   The settings are those under the game's own name; where they name no winePrefix the game
//   runs in the default one of config.json. The first "~" anywhere in winePrefix stands for the
//   home folder (Heroic does String.replace('~', home)). A Proton wineVersion keeps its Wine
//   prefix in the `pfx` folder of winePrefix (Heroic itself looks for pfx/system.reg there; with
//   umu-launcher, pfx is a link to the folder itself). A CrossOver one runs in a CrossOver
//   bottle instead, which the CrossOver search finds.
//   config.json: { "defaultSettings": { "winePrefix": "…", "defaultWinePrefixDir": "…", … } },
//   where the default prefix takes "~" as above and the folder of new prefixes was called
//   defaultWinePrefix before (config.ts still reads it so).
// Lutris (lutris/runners/wine.py prefix_path, lutris/util/yaml.py, lutris/installer)
//   games/<slug>-<time>.yml, written by PyYAML's safe_dump (block style, keys sorted), holds the
//   game's options under `game:`; `prefix` is the Wine prefix, expanded by Python's
//   os.path.expanduser ("~" or "~/…" at the start only). A game without a prefix has Lutris
//   look for one in the folders above its `exe` (lutris/util/wine/prefix.py find_prefix).
//   An installer's $GAMEDIR and $HOME are replaced before the file is written, so a "$HOME"
//   left in the file is no variable to Lutris either.
// Bottles (bottles/backend/managers/manager.py check_bottles, utils/manager.py, managers/data.py)
//   A bottle made on a path of the user's choosing leaves, in the bottles folder, a folder with
//   `placeholder.yml` holding {Path: <that path>}; data.yml's custom_bottles_path moves the
//   bottles folder itself. Bottles takes both paths as written, with no "~".

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrix {

class LauncherConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct HeroicDefaults
{
    std::optional<std::string> prefix;       // where a game without its own prefix runs
    std::optional<std::string> prefixFolder; // the folder Heroic makes new prefixes in
    std::string wineType;                    // of a game that names no wineVersion: "wine", ...
};

// What Heroic's config.json `text` sets for every game.
[[nodiscard]] HeroicDefaults heroicDefaults(std::string_view text, std::string_view home);

// The Wine prefix that the game `app` runs in by Heroic's GamesConfig file `text` (named after
// the game, with ".json"): its own winePrefix, or the default one of `defaults`; for Proton the
// `pfx` folder in it. Nothing when there is neither, or the game runs in a CrossOver bottle.
[[nodiscard]] std::optional<std::string> heroicGamePrefix(std::string_view text,
                                                          std::string_view app,
                                                          std::string_view home,
                                                          const HeroicDefaults &defaults);

struct LutrisGame
{
    std::optional<std::string> prefix;
    std::optional<std::string> exe;
};

// The `game:` options of a Lutris game's YAML file: its prefix and its program.
[[nodiscard]] LutrisGame lutrisGame(std::string_view text, std::string_view home);

// The path that Bottles' placeholder.yml `text` points at.
[[nodiscard]] std::optional<std::string> bottlesPlaceholderPath(std::string_view text);

// The bottles folder that Bottles' data.yml `text` chooses instead of its own.
[[nodiscard]] std::optional<std::string> bottlesCustomFolder(std::string_view text);

} // namespace veltrix
