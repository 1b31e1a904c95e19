// Walking the launchers' folders and files for the prefixes they keep.

#include "platform/LauncherPrefixes.h"

#include "platform/LauncherConfig.h"
#include "platform/PathText.h"
#include "platform/ReadFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace veltrix {

namespace {

namespace fs = std::filesystem;

// Lutris stops at the root; a path deeper than this is no game's.
constexpr int kMaxLevelsAbove = 64;

class Places
{
public:
    explicit Places(const fs::path &home) : m_home(home), m_homeText(utf8FromPath(home)) {}

    const fs::path &home() const { return m_home; }
    const std::string &homeText() const { return m_homeText; }

    void prefix(const std::string &launcher, fs::path prefix)
    {
        m_out.push_back({launcher, std::move(prefix), {}});
    }
    void problem(const std::string &launcher, const fs::path &file, const std::string &why)
    {
        m_out.push_back({launcher, {}, utf8FromPath(file) + ": " + why});
    }
    // A prefix a file names: only an absolute path means a folder to a launcher.
    void named(const std::string &launcher, const fs::path &file, const std::string &prefix)
    {
        if (prefix.starts_with('/'))
            this->prefix(launcher, pathFromUtf8(prefix));
        else
            problem(launcher, file, "names the prefix \"" + prefix + "\", no absolute path");
    }

    std::vector<LauncherPlace> take() { return std::move(m_out); }

private:
    fs::path m_home;
    std::string m_homeText;
    std::vector<LauncherPlace> m_out;
};

bool isDirectory(const fs::path &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isThere(const fs::path &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

// A launcher's file, read whole; nothing when it is not there (no problem), or when it cannot
// be used, and then `problem` says why.
std::optional<std::string> readConfig(const fs::path &file, std::string &problem)
{
    problem.clear();
    struct stat info
    {
    };
    if (::stat(file.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            problem = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = "not a regular file";
        return std::nullopt;
    }
    if (std::uintmax_t(info.st_size) > kMaxLauncherConfigSize) {
        problem =
            "too large for a launcher's settings (" + std::to_string(info.st_size) + " bytes)";
        return std::nullopt;
    }
    std::optional<std::string> text = readSmallFile(file, kMaxLauncherConfigSize);
    if (!text)
        problem = "cannot be read";
    return text;
}

// The entries of `folder` in name order: folders, or files ending in `extension`.
std::vector<fs::path> entries(const fs::path &folder, std::string_view extension = {})
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path &path = it->path();
        if (extension.empty() ? isDirectory(path) : path.filename().string().ends_with(extension))
            out.push_back(path);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The prefixes an installation of Heroic names in its files; the folder it makes new ones in.
fs::path heroicNamed(Places &places, const fs::path &config, const std::string &launcher)
{
    const fs::path standard = places.home() / "Games/Heroic/Prefixes";
    if (!isDirectory(config))
        return standard;
    HeroicDefaults defaults;
    std::string problem;
    const fs::path settings = config / "config.json";
    if (const auto text = readConfig(settings, problem)) {
        try {
            defaults = heroicDefaults(*text, places.homeText());
        } catch (const LauncherConfigError &e) {
            problem = std::string("damaged (") + e.what() + ")";
        }
    }
    if (!problem.empty())
        places.problem(launcher, settings, problem);

    for (const fs::path &file : entries(config / "GamesConfig", ".json")) {
        const auto text = readConfig(file, problem);
        std::optional<std::string> prefix;
        if (text) {
            try {
                prefix = heroicGamePrefix(*text, file.stem().string(), places.homeText(), defaults);
            } catch (const LauncherConfigError &e) {
                problem = std::string("damaged (") + e.what() + ")";
            }
        }
        if (prefix)
            places.named(launcher, file, *prefix);
        else if (!problem.empty())
            places.problem(launcher, file, problem);
    }
    if (defaults.prefix)
        places.named(launcher, settings, *defaults.prefix);
    return defaults.prefixFolder && defaults.prefixFolder->starts_with('/')
               ? pathFromUtf8(*defaults.prefixFolder)
               : standard;
}

// The prefixes in Heroic's folder of them: a folder holding `pfx` is a Proton prefix's.
void heroicFolder(Places &places, const fs::path &folder, const std::string &launcher)
{
    for (const fs::path &prefix : entries(folder))
        places.prefix(launcher, isDirectory(prefix / "pfx") ? prefix / "pfx" : prefix);
}

// Lutris' look for the prefix of a game that names none: the first folder above its program
// that is a prefix (drive_c and user.reg), or holds one as `prefix` or `pfx`.
std::optional<fs::path> prefixAbove(const fs::path &exe)
{
    const auto isPrefix = [](const fs::path &folder) {
        return isDirectory(folder / "drive_c") && isThere(folder / "user.reg");
    };
    fs::path folder = exe.lexically_normal();
    for (int level = 0; level < kMaxLevelsAbove && folder.has_relative_path(); ++level) {
        folder = folder.parent_path();
        if (!folder.has_relative_path())
            break;
        if (isPrefix(folder))
            return folder;
        for (const char *inside : {"prefix", "pfx"}) {
            if (isPrefix(folder / inside))
                return folder / inside;
        }
    }
    return std::nullopt;
}

void lutris(Places &places, const fs::path &games, const std::string &launcher)
{
    std::string problem;
    for (const fs::path &file : entries(games, ".yml")) {
        const auto text = readConfig(file, problem);
        LutrisGame game;
        if (text) {
            try {
                game = lutrisGame(*text, places.homeText());
            } catch (const LauncherConfigError &e) {
                problem = std::string("damaged (") + e.what() + ")";
            }
        }
        if (game.prefix) {
            places.named(launcher, file, *game.prefix);
        } else if (game.exe && game.exe->starts_with('/')) {
            if (auto found = prefixAbove(pathFromUtf8(*game.exe)))
                places.prefix(launcher, std::move(*found));
        } else if (!problem.empty()) {
            places.problem(launcher, file, problem);
        }
    }
}

void bottles(Places &places, const fs::path &base, const std::string &launcher)
{
    fs::path folder = base / "bottles";
    std::string problem;
    const fs::path data = base / "data.yml";
    if (const auto text = readConfig(data, problem)) {
        try {
            // Bottles falls back to its own folder where the chosen one is not a folder.
            if (const auto custom = bottlesCustomFolder(*text);
                custom && custom->starts_with('/') && isDirectory(pathFromUtf8(*custom)))
                folder = pathFromUtf8(*custom);
        } catch (const LauncherConfigError &e) {
            problem = std::string("damaged (") + e.what() + ")";
        }
    }
    if (!problem.empty())
        places.problem(launcher, data, problem);

    for (const fs::path &bottle : entries(folder)) {
        const fs::path placeholder = bottle / "placeholder.yml";
        const auto text = readConfig(placeholder, problem);
        if (!text && problem.empty()) {
            places.prefix(launcher, bottle);
            continue;
        }
        std::optional<std::string> path;
        if (text) {
            try {
                path = bottlesPlaceholderPath(*text);
                if (!path)
                    problem = "names no Path";
            } catch (const LauncherConfigError &e) {
                problem = std::string("damaged (") + e.what() + ")";
            }
        }
        if (path)
            places.named(launcher, placeholder, *path);
        else
            places.problem(launcher, placeholder, problem);
    }
}

} // namespace

std::vector<LauncherPlace> launcherPlaces(const fs::path &home)
{
    Places places(home);
    const fs::path flatpak = home / ".var/app";
    // What each installation's files name first, so that a prefix is told by the one that uses
    // it; both make their prefixes in ~/Games/Heroic/Prefixes unless told otherwise.
    const fs::path folder = heroicNamed(places, home / ".config/heroic", "Heroic");
    const fs::path flatpakFolder = heroicNamed(
        places, flatpak / "com.heroicgameslauncher.hgl/config/heroic", "Heroic (Flatpak)");
    heroicFolder(places, folder, "Heroic");
    if (flatpakFolder != folder)
        heroicFolder(places, flatpakFolder, "Heroic (Flatpak)");
    lutris(places, home / ".config/lutris/games", "Lutris");
    lutris(places, home / ".local/share/lutris/games", "Lutris");
    lutris(places, flatpak / "net.lutris.Lutris/config/lutris/games", "Lutris (Flatpak)");
    lutris(places, flatpak / "net.lutris.Lutris/data/lutris/games", "Lutris (Flatpak)");
    bottles(places, home / ".local/share/bottles", "Bottles");
    bottles(places, flatpak / "com.usebottles.bottles/data/bottles", "Bottles (Flatpak)");
    for (const fs::path &prefix : entries(home / ".PlayOnLinux/wineprefix"))
        places.prefix("PlayOnLinux", prefix);
    for (const fs::path &bottle : entries(home / ".cxoffice")) {
        if (isThere(bottle / "cxbottle.conf"))
            places.prefix("CrossOver", bottle);
    }
    return places.take();
}

} // namespace veltrix
