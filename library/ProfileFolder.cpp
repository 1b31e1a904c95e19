// Finding the game's profile folder through its registry entry (and a user's VirtualStore copy),
// and listing the profiles in it.

#include "library/ProfileFolder.h"

#include "library/FolderScan.h"
#include "library/ProfilePaths.h"
#include "platform/PathText.h"
#include "platform/Utf8.h"
#include "platform/WinePath.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace veltrix {

namespace {

std::string machineKey(const RegistryLookup &found, std::string_view asked)
{
    const std::string_view key = found.keyPath.empty() ? asked : found.keyPath;
    return "HKEY_LOCAL_MACHINE\\" + std::string(key.starts_with('\\') ? key.substr(1) : key);
}

std::string place(const RegistryLookup &found)
{
    std::string text = found.launcher.empty() ? found.source : found.launcher + ": " + found.source;
    if (found.branch == RegistryBranch::Wow6432Node)
        text += " (Wow6432Node branch)";
    return text;
}

} // namespace

RegistryReader machineRegistry()
{
    return [](const std::string &key, const std::string &valueName) {
        return readMachineString(key, valueName, RegistryEnvironment::fromProcess());
    };
}

FolderLister profileScanner()
{
    return [](const std::string &folder) { return scanFolder(folder); };
}

namespace {

std::string profileCount(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " profile" : " profiles");
}

// The game's writes below a protected folder go to the user's VirtualStore copy, and it reads
// its profiles there where the copy has them.
void lookInVirtualStore(FoundProfileFolder &result, const VirtualStoreEnvironment &environment,
                        const FolderLister &list)
{
    const auto copy = virtualStoreCopy(
        profilePath(result.installPath, kProfileFolderName, PathStyle::Windows), environment);
    if (!copy)
        return;
    result.virtualStoreFolder = copy->path;
    const std::size_t held = list(copy->path).size();
    if (held == 0) {
        result.explanation += "\nIt lies in " + copy->protectedFolder +
                              ", which Windows protects, but the VirtualStore copy " + copy->path +
                              " holds no profile: the game's writes have not been redirected "
                              "there.";
        return;
    }
    result.originalFolder = result.folder;
    result.folder = copy->path;
    result.explanation += "\nProfiles in VirtualStore: " + copy->path + " holds " +
                          profileCount(held) + " (Windows redirects the game's writes there, as " +
                          result.originalFolder + " lies in " + copy->protectedFolder +
                          "); those only in " + result.originalFolder + " are listed too.";
}

} // namespace

FoundProfileFolder findProfileFolder(const RegistryReader &read,
                                     const VirtualStoreEnvironment &virtualStore,
                                     const FolderLister &list)
{
    FoundProfileFolder result;
    result.registry = read(std::string(kInstallKey), std::string(kInstallValue));
    const RegistryLookup &found = result.registry;
    const std::string key = machineKey(found, kInstallKey);

    if (!found.keyFound) {
        result.explanation = "The registry has no key " + key + ".";
        if (!found.searched.empty())
            result.explanation += " Looked in:";
        for (const std::string &where : found.searched)
            result.explanation += "\n  " + where;
    } else if (!found.value) {
        result.explanation = "The key " + key + " in " + place(found) + " has no value \"" +
                             std::string(kInstallValue) + "\".";
    } else {
        result.explanation =
            "Install path \"" + *found.value + "\" from " + key + " in " + place(found) + ".";
        result.installPath = *found.value;
        if (!found.prefix.empty()) {
            // The game asks Wine for the folder below its install path, so Wine's rules find
            // the folder too, whatever case it has on the host.
            const std::string gameFolder =
                profilePath(*found.value, kProfileFolderName, PathStyle::Windows);
            auto host = hostPathInPrefix(found.prefix, *found.value);
            auto hostFolder = hostPathInPrefix(found.prefix, gameFolder);
            if (host && hostFolder) {
                result.installPath = std::move(*host);
                result.folder = std::move(*hostFolder);
                result.explanation +=
                    "\nIn the prefix " + found.prefix + " that is " + result.installPath + ".";
            } else {
                result.explanation += "\nIt names no drive of the prefix " + found.prefix +
                                      " and is taken as it stands.";
            }
        }
    }
    if (result.folder.empty())
        result.folder = profilePath(result.installPath, kProfileFolderName);
    if (found.value && found.prefix.empty())
        lookInVirtualStore(result, virtualStore, list);
    result.explanation += "\nProfile folder: " + result.folder;
    return result;
}

namespace {

bool isFolder(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(pathFromUtf8(path), ec);
}

} // namespace

std::vector<PrefixDrive> prefixDrives(const RegistryLookup &lookup)
{
    std::vector<PrefixDrive> drives;
    for (const RegistryPrefix &prefix : lookup.prefixes) {
        std::string drive = utf8FromPath(pathFromUtf8(prefix.path) / "drive_c");
        if (isFolder(drive))
            drives.push_back({prefix.launcher, prefix.path, std::move(drive)});
    }
    return drives;
}

std::string likelyProfilePlace(const FoundProfileFolder &found,
                               const std::vector<PrefixDrive> &drives, const std::string &home)
{
    if (isFolder(found.folder))
        return found.folder;
    for (const PrefixDrive &drive : drives) {
        if (drive.prefix == found.registry.prefix)
            return drive.drive;
    }
    return drives.empty() ? home : drives.front().drive;
}

std::vector<ListedProfile> listProfiles(const FoundProfileFolder &found, const FolderLister &list)
{
    std::vector<std::pair<std::u32string, ListedProfile>> listed;
    std::set<std::u32string> copied;
    for (std::string &name : list(found.folder)) {
        std::u32string key = utf8::upcased(name);
        copied.insert(key);
        listed.push_back({std::move(key), {found.folder, std::move(name)}});
    }
    if (!found.originalFolder.empty()) {
        for (std::string &name : list(found.originalFolder)) {
            std::u32string key = utf8::upcased(name);
            if (!copied.contains(key))
                listed.push_back({std::move(key), {found.originalFolder, std::move(name)}});
        }
    }
    // As scanFolder() orders a folder: upper-case order, the bytes settling ties.
    std::stable_sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    std::vector<ListedProfile> profiles;
    profiles.reserve(listed.size());
    for (auto &entry : listed)
        profiles.push_back(std::move(entry.second));
    return profiles;
}

} // namespace veltrix
