#pragma once

// Windows keeps what an old program writes below a folder it protects in a copy of its own for
// each user: an unmanifested 32-bit program (the game) run by a user who is no administrator
// that writes C:\Program Files (x86)\Halvorn\PlayerProfiles\Player_01.sav writes
// %LOCALAPPDATA%\VirtualStore\Program Files (x86)\Halvorn\PlayerProfiles\Player_01.sav, and
// reads that copy where there is one. Our programs declare themselves (asInvoker), so Windows
// shows them the originals; they have to look for the copies themselves.

#include <optional>
#include <string>
#include <string_view>

namespace veltrix {

// The folders that decide where the copies are. Injected so that tests never look at the
// real environment. An empty folder name takes the usual one on drive C.
struct VirtualStoreEnvironment
{
    std::string localAppData;    // LOCALAPPDATA; empty: nothing is redirected
    std::string programFiles;    // ProgramFiles
    std::string programFilesX86; // ProgramFiles(x86)
    std::string systemRoot;      // SystemRoot, else windir

    // This process's environment on Windows. Elsewhere nothing is redirected: Wine and Proton
    // have no such copies, so localAppData stays empty.
    [[nodiscard]] static VirtualStoreEnvironment fromProcess();
};

struct VirtualStoreCopy
{
    std::string path; // where Windows keeps the user's copy of the path
    std::string
        protectedFolder; // the protected folder the path lies in, as the environment names it
};

// The VirtualStore copy of the Windows path `windowsPath` ("C:\Program Files (x86)\Halvorn"),
// when it lies in Program Files, Program Files (x86) or Windows (compared without regard to
// case, "/" taken for "\"): LOCALAPPDATA, "\VirtualStore", then the path without its drive.
// Nothing for a path elsewhere, one without a drive letter, or without LOCALAPPDATA.
[[nodiscard]] std::optional<VirtualStoreCopy>
virtualStoreCopy(std::string_view windowsPath, const VirtualStoreEnvironment &environment);

} // namespace veltrix
