#pragma once

// Calling a POSIX function again for as long as a signal interrupts it.

#include <cerrno>

namespace veltrix {

// Calls `call` again while it fails (returns -1) with EINTR; returns what it returned last, with
// errno as that call left it.
template<typename Call> auto retryInterrupted(Call call)
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

} // namespace veltrix
