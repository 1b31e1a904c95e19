#pragma once

// The registry file of a Wine prefix (`system.reg`, HKEY_LOCAL_MACHINE): a first line
// "WINE REGISTRY Version 2", then one section per key, `[Software\\Vendor\\Product] <time>`,
// followed by `#` option lines and its values, `"name"=<data>` or `@=<data>` for the default
// value. Strings are escaped as Wine writes them (`\\`, `\"`, C escapes, octal, `\x` plus one to
// four hex digits for each UTF-16 unit above 127); the data forms are `"…"`, `str:"…"`,
// `str(2):"…"` (expandable), `str(7):"…"` (multi-string), `dword:`, `hex:` and `hex(N):`, the
// hex forms running on over lines that end in a backslash.

#include "platform/Registry.h"
#include "platform/RegistryMarks.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrix {

// The largest registry file read: a fresh prefix's is 3 MB, one with much installed some tens.
inline constexpr std::uint64_t kMaxRegistryFileSize = std::uint64_t(256) << 20;
// The longest string Windows holds in its environment or expands a value to, in UTF-16 units.
inline constexpr std::size_t kMaxExpandedLength = kMaxStringLength;

struct WineRegistrySearch
{
    enum class File
    {
        Read,
        Missing,
        Unreadable,
        Damaged,
        TooLarge // more than kMaxRegistryFileSize: not read
    };
    File file = File::Read;
    std::string problem; // why the file is unreadable or damaged

    bool keyFound = false;
    RegistryBranch branch = RegistryBranch::Plain;
    std::string keyPath; // the key of `branch`, spelled as asked

    bool valueFound = false;
    bool valueIsString = false;             // REG_SZ or REG_EXPAND_SZ
    RegistryType type = RegistryType::None; // the value's, when found
    std::string text;                       // the string up to its first zero character, UTF-8
    std::string storedText;                 // REG_EXPAND_SZ: `text` as stored, before the expansion
    // A string longer than kMaxExpandedLength, or one that expands beyond it: no program of
    // the prefix could use it. `text` and `storedText` are then empty.
    bool tooLong = false;
};

// Looks for `key` (relative to HKEY_LOCAL_MACHINE) in `file`, in the plain and in the
// Wow6432Node branch of Software, and reads its value `valueName` ("" for the default value).
// A 64-bit prefix (`#arch=win64`) is searched the way a 32-bit program sees it, Wow6432Node
// first; any other prefix plain first. Key and value names match without regard to case; a
// key also exists where only a key below it has a section (Wine writes no section for a key
// without values). Like Wine, a line it cannot parse is skipped; a file that is no Wine
// registry, or cannot be read, finds nothing. Never throws for the file's content.
// A REG_EXPAND_SZ value comes expanded as a program of the prefix would expand it: %NAME% from
// the system environment in the file (Session Manager\Environment), the program folders of
// Software\Microsoft\Windows\CurrentVersion in a 32-bit program's view (%ProgramFiles%,
// %CommonProgramFiles%, and in a 64-bit prefix %ProgramFiles(x86)%, %ProgramW6432%, ...),
// %SystemRoot% and %SystemDrive%; a name not set stays as written. The expansion stops at
// kMaxExpandedLength, as Windows' does: a variable beyond it makes whatever names it too long.
// Reading costs about what reading the bytes costs: only the sections whose raw bytes hold
// the longest plain part of `key` (in any case) or an escape are decoded; `kernel` looks for
// them (each finds the same). What it holds stays bounded: a file larger than
// kMaxRegistryFileSize is not read, a line longer than RegistryText::kMaxLine is skipped, and
// of the environment only the first kMaxVariables names count. `chunk` (the least read at a
// time) only differs in tests.
[[nodiscard]] WineRegistrySearch searchWineRegistry(const std::string &file, const std::string &key,
                                                    const std::string &valueName,
                                                    MarkKernel kernel = defaultMarkKernel(),
                                                    std::size_t chunk = RegistryText::kChunk);

// The most environment variables a search takes from a prefix; Wine's own environment has
// about twenty.
inline constexpr std::size_t kMaxVariables = 128;

} // namespace veltrix
