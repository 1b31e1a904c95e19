#pragma once

// The fuzz targets' one way of failing: a message on standard error, then abort, which both
// libFuzzer and the replay program report as a crash with the input that caused it.

#include <cstdio>
#include <cstdlib>

inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
