// The registry look-up off Windows: the prefixes a player is likely to have (WINEPREFIX or
// ~/.wine, Steam's Proton prefixes in every library), searched in order for the game's key.

#include "platform/Registry.h"

#include "platform/FirstInOrder.h"
#include "platform/KeyValues.h"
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
// (steamapps/compatdata/<app>/pfx) of every Steam library of every Steam installation.

namespace veltrix {

namespace {

namespace fs = std::filesystem;

// Steam's list of its libraries: about a line per installed game, some kilobytes.
constexpr std::uintmax_t kMaxLibraryFileSize = 1u << 20;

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

std::vector<fs::path> steamFolders(const fs::path &home)
{
    return {home / ".local/share/Steam", home / ".steam/steam", home / ".steam/root",
            home / ".var/app/com.valvesoftware.Steam/.local/share/Steam",
            home / "snap/steam/common/.local/share/Steam"};
}

// The libraries named by a Steam installation's libraryfolders.vdf: the current form has
// numbered blocks with a "path", older ones numbered pairs whose value is the path.
std::vector<fs::path> namedLibraries(const fs::path &steam, std::vector<std::string> &searched)
{
    const fs::path file = steam / "steamapps" / "libraryfolders.vdf";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return {};
    bool tooLarge = false;
    const std::optional<std::string> text = readSmallFile(file, kMaxLibraryFileSize, &tooLarge);
    if (!text) {
        searched.push_back(file.string() + (tooLarge ? ": not read: larger than " +
                                                           sizeLimitText(kMaxLibraryFileSize)
                                                     : std::string(": cannot be read")));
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
        searched.push_back(file.string() + ": damaged (" + e.what() + ")");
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

std::vector<fs::path> candidatePrefixes(const RegistryEnvironment &environment,
                                        std::vector<std::string> &searched)
{
    std::vector<fs::path> prefixes;
    std::set<Identity> seen;
    const auto add = [&](const fs::path &prefix) {
        if (seen.insert(identity(prefix)).second)
            prefixes.push_back(prefix);
    };
    if (environment.winePrefix)
        add(*environment.winePrefix);
    else if (!environment.home.empty())
        add(fs::path(environment.home) / ".wine");
    if (environment.home.empty())
        return prefixes;

    std::set<Identity> seenLibraries;
    for (const fs::path &steam : steamFolders(environment.home)) {
        std::error_code ec;
        if (!fs::is_directory(steam, ec))
            continue;
        std::vector<fs::path> libraries{steam};
        for (fs::path &library : namedLibraries(steam, searched))
            libraries.push_back(std::move(library));
        for (const fs::path &library : libraries) {
            if (!seenLibraries.insert(identity(library)).second)
                continue;
            for (const fs::path &prefix : protonPrefixes(library))
                add(prefix);
        }
    }
    return prefixes;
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
    case WineRegistrySearch::File::TooLarge:
        return "not read: " + search.problem;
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
    const std::vector<fs::path> prefixes = candidatePrefixes(environment, lookup.searched);
    // A Steam library holds a prefix per game, often hundreds, each with a registry file of some
    // megabytes: a few are read at once, and the first in order with the key still wins.
    std::vector<WineRegistrySearch> searches(prefixes.size());
    const std::size_t first = firstInOrder(prefixes.size(), kReaders, [&](std::size_t i) {
        searches[i] = searchWineRegistry((prefixes[i] / "system.reg").string(), key, valueName);
        return searches[i].keyFound;
    });
    for (std::size_t i = 0; i < prefixes.size() && i <= first; ++i) {
        const fs::path &prefix = prefixes[i];
        const WineRegistrySearch &search = searches[i];
        const std::string file = (prefix / "system.reg").string();
        if (!search.keyFound) {
            lookup.searched.push_back(file + ": " + describe(search));
            continue;
        }
        lookup.keyFound = true;
        lookup.source = file;
        lookup.prefix = prefix.string();
        lookup.keyPath = search.keyPath;
        lookup.branch = search.branch;
        if (search.valueFound && !search.valueIsString)
            throw RegistryTypeError(search.keyPath, valueName, registryTypeName(search.type), file);
        if (search.valueFound && search.tooLong)
            throw RegistryValueError(search.keyPath, valueName, file);
        if (search.valueFound)
            lookup.value = search.text;
        return lookup;
    }
    return lookup;
}

} // namespace veltrix
