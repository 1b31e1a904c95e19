// The registry look-up off Windows: the prefixes a player is likely to have (WINEPREFIX or
// ~/.wine, Steam's Proton prefixes in every library, the launchers' prefixes), searched in order
// for the game's key.

#include "platform/Registry.h"

#include "platform/FirstInOrder.h"
#include "platform/KeyValues.h"
#include "platform/LauncherPrefixes.h"
#include "platform/ReadFile.h"
#include "platform/WineRegistryFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <sys/stat.h>

// Off Windows the game's HKEY_LOCAL_MACHINE lives in the system.reg of a Wine or Proton prefix.
// Prefixes are tried in this order: WINEPREFIX if set, else ~/.wine; then the Proton prefixes
// (steamapps/compatdata/<app>/pfx) of every Steam library of every Steam installation; then
// those of the launchers, Heroic, Lutris, Bottles, PlayOnLinux and CrossOver
// (LauncherPrefixes.h). A prefix reached twice is searched once, where it comes first.

namespace veltrix {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxLibraryFileSize = 16u << 20;

// Registry files read at once: four give most of what reading side by side gains over hundreds
// of prefixes, and leave the other cores of a small machine to the rest of the start-up.
constexpr unsigned kReaders = 4;

// The same folder reached through different links counts once: told apart by device and inode,
// which one stat() gives, where resolving the path would ask for every part of it whether it
// is a link. A folder that is not there is known by its name.
struct Identity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    auto operator<=>(const Identity &) const = default;
};

Identity identity(const fs::path &path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) == 0)
        return {true, info.st_dev, info.st_ino, {}};
    return {false, 0, 0, path.lexically_normal().string()};
}

// Where Steam installs itself, and who it is there.
std::vector<std::pair<fs::path, std::string>> steamFolders(const fs::path &home)
{
    return {{home / ".local/share/Steam", "Steam"},
            {home / ".steam/steam", "Steam"},
            {home / ".steam/root", "Steam"},
            {home / ".var/app/com.valvesoftware.Steam/.local/share/Steam", "Steam (Flatpak)"},
            {home / "snap/steam/common/.local/share/Steam", "Steam (Snap)"}};
}

// One place of the search: a prefix, or a file that led to none (then `problem` is its line).
struct Place
{
    std::string launcher;
    fs::path prefix;
    std::string problem;
};

std::vector<fs::path> namedLibraries(const fs::path &steam, const std::string &launcher,
                                     std::vector<Place> &places)
{
    const fs::path file = steam / "steamapps" / "libraryfolders.vdf";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return {};
    const std::optional<std::string> text = readSmallFile(file, kMaxLibraryFileSize);
    if (!text) {
        places.push_back({launcher, {}, file.string() + ": cannot be read"});
        return {};
    }
    std::vector<fs::path> libraries;
    try {
        for (const KeyValues &root : parseKeyValues(*text)) {
            for (const KeyValues &entry : root.children) {
                const bool numbered =
                    !entry.key.empty() && std::all_of(entry.key.begin(), entry.key.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
                if (!numbered)
                    continue;
                if (!entry.isBlock)
                    libraries.emplace_back(entry.value);
                else if (const KeyValues *path = entry.child("path"); path && !path->isBlock)
                    libraries.emplace_back(path->value);
            }
        }
    } catch (const KeyValuesError &e) {
        places.push_back({launcher, {}, file.string() + ": damaged (" + e.what() + ")"});
    }
    return libraries;
}

// A library's Proton prefixes, by app number, so that the order does not depend on the folder.
std::vector<fs::path> protonPrefixes(const fs::path &library)
{
    std::vector<std::pair<std::string, fs::path>> apps;
    std::error_code ec;
    for (fs::directory_iterator it(library / "steamapps" / "compatdata", ec), end; !ec && it != end;
         it.increment(ec))
        apps.emplace_back(it->path().filename().string(), it->path() / "pfx");
    const auto byNumber = [](const auto &a, const auto &b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size()
                                                : a.first < b.first;
    };
    std::sort(apps.begin(), apps.end(), byNumber);
    std::vector<fs::path> out;
    for (auto &app : apps)
        out.push_back(std::move(app.second));
    return out;
}

std::vector<Place> candidatePlaces(const RegistryEnvironment &environment)
{
    std::vector<Place> places;
    std::set<Identity> seen;
    const auto add = [&](const std::string &launcher, const fs::path &prefix) {
        if (seen.insert(identity(prefix)).second)
            places.push_back({launcher, prefix, {}});
    };
    if (environment.winePrefix)
        add("WINEPREFIX", *environment.winePrefix);
    else if (!environment.home.empty())
        add("Wine", fs::path(environment.home) / ".wine");
    if (environment.home.empty())
        return places;

    std::set<Identity> seenLibraries;
    for (const auto &[steam, launcher] : steamFolders(environment.home)) {
        std::error_code ec;
        if (!fs::is_directory(steam, ec))
            continue;
        std::vector<fs::path> libraries{steam};
        for (fs::path &library : namedLibraries(steam, launcher, places))
            libraries.push_back(std::move(library));
        for (const fs::path &library : libraries) {
            if (!seenLibraries.insert(identity(library)).second)
                continue;
            for (const fs::path &prefix : protonPrefixes(library))
                add(launcher, prefix);
        }
    }
    const auto there = [&](const char *folder) {
        struct stat info
        {
        };
        return ::stat((fs::path(environment.home) / folder).c_str(), &info) == 0 &&
               S_ISDIR(info.st_mode);
    };
    if (std::none_of(kLauncherFolders.begin(), kLauncherFolders.end(), there))
        return places;
    for (LauncherPlace &place : launcherPlaces(environment.home)) {
        if (place.prefix.empty())
            places.push_back({std::move(place.launcher), {}, std::move(place.problem)});
        else
            add(place.launcher, place.prefix);
    }
    return places;
}

std::string describe(const WineRegistrySearch &search)
{
    switch (search.file) {
    case WineRegistrySearch::File::Missing:
        return "no such file";
    case WineRegistrySearch::File::Unreadable:
        return "cannot be read (" + search.problem + ")";
    case WineRegistrySearch::File::Damaged:
        return "damaged (" + search.problem + ")";
    case WineRegistrySearch::File::Read:
        break;
    }
    return "no such key";
}

} // namespace

RegistryEnvironment RegistryEnvironment::fromProcess()
{
    RegistryEnvironment environment;
    if (const char *home = std::getenv("HOME"))
        environment.home = home;
    if (const char *prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        environment.winePrefix = prefix;
    return environment;
}

RegistryLookup readMachineString(const std::string &key, const std::string &valueName,
                                 const RegistryEnvironment &environment)
{
    RegistryLookup lookup;
    const std::vector<Place> places = candidatePlaces(environment);
    std::vector<std::size_t> prefixes; // the places that are prefixes
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].problem.empty()) {
            prefixes.push_back(i);
            lookup.prefixes.push_back({places[i].launcher, places[i].prefix.string()});
        }
    }
    // A Steam library holds a prefix per game, often hundreds, each with a registry file of some
    // megabytes: a few are read at once, and the first in order with the key still wins.
    std::vector<WineRegistrySearch> searches(places.size());
    const std::size_t first = firstInOrder(prefixes.size(), kReaders, [&](std::size_t i) {
        WineRegistrySearch &search = searches[prefixes[i]];
        search = searchWineRegistry((places[prefixes[i]].prefix / "system.reg").string(), key,
                                    valueName);
        return search.keyFound;
    });
    // The places in order up to the winner, files that led nowhere among them.
    const std::size_t last = first < prefixes.size() ? prefixes[first] : places.size();
    for (std::size_t i = 0; i < places.size() && i <= last; ++i) {
        const Place &place = places[i];
        if (!place.problem.empty()) {
            lookup.searched.push_back(place.launcher + ": " + place.problem);
            continue;
        }
        const WineRegistrySearch &search = searches[i];
        const std::string file = (place.prefix / "system.reg").string();
        if (!search.keyFound) {
            lookup.searched.push_back(place.launcher + ": " + file + ": " + describe(search));
            continue;
        }
        lookup.keyFound = true;
        lookup.source = file;
        lookup.prefix = place.prefix.string();
        lookup.launcher = place.launcher;
        lookup.keyPath = search.keyPath;
        lookup.branch = search.branch;
        if (search.valueFound && !search.valueIsString)
            throw RegistryTypeError(search.keyPath, valueName, registryTypeName(search.type), file);
        if (search.valueFound)
            lookup.value = search.text;
        return lookup;
    }
    return lookup;
}

} // namespace veltrix
