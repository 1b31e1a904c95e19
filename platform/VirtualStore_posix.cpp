// Off Windows there is no VirtualStore: the environment names no folders.

#include "platform/VirtualStore.h"

namespace veltrix {

VirtualStoreEnvironment VirtualStoreEnvironment::fromProcess()
{
    return {};
}

} // namespace veltrix
