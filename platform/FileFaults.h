#pragma once

// A seam for tests: makes FileStream's reads, writes, syncs and closes fail as a failing disk
// would, so that the codec's and the saving's handling of such failures can be shown. The
// program itself never installs a hook.

#include <cstddef>
#include <functional>
#include <string>

namespace veltrix {

enum class FileOperation
{
    Read,
    Write,
    Sync,
    Close
};

struct FileFault
{
    int error = 0;            // the errno to fail with; 0: no fault, the operation runs
    std::size_t accepted = 0; // a failing write first puts this many of its bytes in
};

using FileFaultHook =
    std::function<FileFault(FileOperation operation, const std::string &path, std::size_t size)>;

// Replaces the hook; an empty one removes it.
void setFileFaultHook(FileFaultHook hook);

// What the hook says about an operation about to run (no fault without a hook). FileStream
// asks before every read, write, sync and close.
[[nodiscard]] FileFault fileFaultFor(FileOperation operation, const std::string &path,
                                     std::size_t size);

} // namespace veltrix
