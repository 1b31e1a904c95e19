#pragma once

// The start-up search for the game's profiles, on a thread of its own at a lower priority. A
// Steam library holds hundreds of Proton prefixes whose registry files are read to find the
// game; the window shows and animates meanwhile. The search only reads; its result is handed to
// the GUI thread.

#include "library/ProfileFolder.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QThread;

class ProfileSearch
{
public:
    struct Result
    {
        std::string folder;             // the profile folder
        std::vector<std::string> names; // its profile files, as listProfiles() lists them
        // When the folder is the user's VirtualStore copy: the original folder, and the names
        // listed that lie there, not in the copy.
        std::string originalFolder;
        std::vector<std::string> onlyInOriginal;
        std::exception_ptr error; // what the registry look-up threw
        // The Wine and Proton prefixes found, with their C: drives, in the search's order; and
        // where the open dialog starts: the folder, else such a drive, else the home folder.
        std::vector<veltrix::PrefixDrive> prefixes;
        std::string openStart;
    };

    // The registry look-up and the folder scan, on the calling thread.
    [[nodiscard]] static Result run(const veltrix::RegistryReader &registry,
                                    const veltrix::VirtualStoreEnvironment &virtualStore);

    // Starts run(registry, virtualStore) on a new thread; `done` gets the result on `context`'s
    // thread, unless `context` is gone by then. `context` must outlive this object.
    ProfileSearch(QObject *context, veltrix::RegistryReader registry,
                  veltrix::VirtualStoreEnvironment virtualStore, std::function<void(Result)> done);
    // Waits for the thread: the search holds what it was given until it ends.
    ~ProfileSearch();
    ProfileSearch(const ProfileSearch &) = delete;
    ProfileSearch &operator=(const ProfileSearch &) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};
