#pragma once

// The profile lock's wait, the same on every platform: another try every few milliseconds until
// the lock is taken or the wait has run out.

#include "platform/FileErrors.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace veltrix {

// Calls `tryLock` until it takes the lock of `path` (returns true), pausing between tries while
// another holder has it (false); `tryLock` throws for any other failure. Throws FileIoError
// ("<path> is being saved by another program") once `wait` has run out.
template<typename TryLock>
void waitForLock(const std::string &path, std::chrono::milliseconds wait, TryLock tryLock)
{
    constexpr std::chrono::milliseconds retryPause(10);
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    while (!tryLock()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= giveUp)
            throw FileIoError(path + " is being saved by another program");
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(retryPause, giveUp - now));
    }
}

} // namespace veltrix
