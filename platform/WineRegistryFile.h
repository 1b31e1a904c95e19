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

#include <string>

namespace veltrix {

struct WineRegistrySearch
{
    enum class File
    {
        Read,
        Missing,
        Unreadable,
        Damaged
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
// %SystemRoot% and %SystemDrive%; a name not set stays as written.
// Reading costs about what reading the bytes costs: only the sections whose raw bytes hold
// the longest plain part of `key` (in any case) or an escape are decoded; `kernel` looks for
// them (each finds the same).
[[nodiscard]] WineRegistrySearch searchWineRegistry(const std::string &file, const std::string &key,
                                                    const std::string &valueName,
                                                    MarkKernel kernel = defaultMarkKernel());

} // namespace veltrix
