#include "library/ProfileFolder.h"

#include "library/ProfilePaths.h"
#include "platform/WinePath.h"

namespace veltrix {

namespace {

std::string machineKey(const RegistryLookup &found, std::string_view asked)
{
    const std::string_view key = found.keyPath.empty() ? asked : found.keyPath;
    return "HKEY_LOCAL_MACHINE\\" + std::string(key.starts_with('\\') ? key.substr(1) : key);
}

std::string place(const RegistryLookup &found)
{
    std::string text = found.source;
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

FoundProfileFolder findProfileFolder(const RegistryReader &read)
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
    result.explanation += "\nProfile folder: " + result.folder;
    return result;
}

} // namespace veltrix
