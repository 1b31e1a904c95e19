#include "platform/VirtualStore.h"

namespace veltrix {

VirtualStoreEnvironment VirtualStoreEnvironment::fromProcess()
{
    return {};
}

} // namespace veltrix
