#pragma once

// Ends a test that hangs in a blocking call (an open that waits for a FIFO's other end, a lock
// that is never let go) with SIGALRM, as a failure, instead of leaving it hanging for good.
// POSIX only.

#include <unistd.h>

namespace testfiles {

// While it lives, the test program has 20 seconds before the alarm ends it.
class Watchdog
{
public:
    Watchdog() { ::alarm(20); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;
};

} // namespace testfiles
