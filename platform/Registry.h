#pragma once

// Read-only look-up of a string value under HKEY_LOCAL_MACHINE. On Windows this is the Win32
// registry in its 32-bit view (the game is a 32-bit program). Elsewhere the game runs under
// Wine or Proton, which keep HKEY_LOCAL_MACHINE in the `system.reg` file of a prefix; the
// look-up reads the prefixes a player is likely to have, in a fixed order (WINEPREFIX or
// ~/.wine, Steam's Proton prefixes, then those of Heroic, Lutris, Bottles, PlayOnLinux and
// CrossOver), and the first one that has the key wins.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrix {

// Where a Wine prefix search starts. Injected so that tests never look at the real home folder.
struct RegistryEnvironment
{
    std::string home;                      // the user's home folder; empty: none
    std::optional<std::string> winePrefix; // WINEPREFIX, when set and not empty

    // HOME and WINEPREFIX of this process.
    [[nodiscard]] static RegistryEnvironment fromProcess();
};

// Which copy of HKEY_LOCAL_MACHINE\Software held the key. A 64-bit system keeps a 32-bit
// program's keys below Software\Wow6432Node.
enum class RegistryBranch
{
    Plain,
    Wow6432Node
};

[[nodiscard]] const char *branchName(RegistryBranch branch);

// The type of a registry value by Windows' number; a number without a name here is kept too.
enum class RegistryType : std::uint32_t
{
    None = 0,
    String = 1,       // REG_SZ
    ExpandString = 2, // REG_EXPAND_SZ, a string with %NAME% to expand
    Binary = 3,
    Dword = 4,
    DwordBigEndian = 5,
    Link = 6,
    MultiString = 7,
    Qword = 11
};

// The types whose data is read as a string.
[[nodiscard]] constexpr bool isStringType(RegistryType type)
{
    return type == RegistryType::String || type == RegistryType::ExpandString;
}

// Windows' name of the type, "REG_DWORD"; "registry type 8" for a number without a name.
[[nodiscard]] std::string registryTypeName(RegistryType type);

// A Wine or Proton prefix the look-up knows of, and who keeps it: "WINEPREFIX", "Wine" (~/.wine),
// "Steam", "Heroic", "Lutris (Flatpak)", ...
struct RegistryPrefix
{
    std::string launcher;
    std::string path;
};

// What a look-up found, and where, so that a user can be told how the game was located.
struct RegistryLookup
{
    bool keyFound = false;
    std::optional<std::string> value; // UTF-8; none when the key or the value is missing
    std::string source;   // the system.reg file, or the Windows registry view, that had the key
    std::string prefix;   // the Wine or Proton prefix that had the key; empty on Windows
    std::string launcher; // who keeps that prefix; empty on Windows
    std::string keyPath;  // the key as found, e.g. "Software\Wow6432Node\Vendor\Product"
    RegistryBranch branch = RegistryBranch::Plain;
    // One line per place looked at without finding the key, in the search's order; off Windows
    // each starts with who keeps the place: "Heroic: /home/…/system.reg: no such key".
    std::vector<std::string> searched;
    // Off Windows: every prefix the search knows of, in its order, each once, whether looked at
    // or not (the search ends at the first with the key) and whether there or not.
    std::vector<RegistryPrefix> prefixes;
};

// The key exists and holds the value, but not as a string. The message names key, value,
// the type found and where.
class RegistryTypeError : public std::runtime_error
{
public:
    RegistryTypeError(const std::string &key, const std::string &valueName,
                      const std::string &typeName, const std::string &source);
    [[nodiscard]] const std::string &key() const noexcept { return m_key; }
    [[nodiscard]] const std::string &valueName() const noexcept { return m_valueName; }

private:
    std::string m_key;
    std::string m_valueName;
};

// Opens HKEY_LOCAL_MACHINE\`key` without creating it and reads its string value `valueName`
// (REG_SZ or REG_EXPAND_SZ; the text ends at its first zero character). `key` is
// backslash-separated, a leading backslash is ignored. Key and value names match without
// regard to case. Off Windows a REG_EXPAND_SZ value comes expanded from the environment of the
// prefix that holds it (searchWineRegistry()). A missing key or value gives no value; a value
// of another type throws RegistryTypeError. `environment` only matters off Windows.
[[nodiscard]] RegistryLookup
readMachineString(const std::string &key, const std::string &valueName,
                  const RegistryEnvironment &environment = RegistryEnvironment::fromProcess());

} // namespace veltrix
