// The hook through which tests make file operations fail; without one every operation goes ahead.

#include "platform/FileFaults.h"

namespace veltrix {

namespace {

FileFaultHook &hook()
{
    static FileFaultHook installed;
    return installed;
}

} // namespace

void setFileFaultHook(FileFaultHook faults)
{
    hook() = std::move(faults);
}

FileFault fileFaultFor(FileOperation operation, const std::string &path, std::size_t size)
{
    return hook() ? hook()(operation, path, size) : FileFault{};
}

} // namespace veltrix
