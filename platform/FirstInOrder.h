#pragma once

// A search over a list whose items cost a file read each (the registry files of many prefixes):
// several items at once, the answer still the one a loop from the front would give.

#include <cstddef>
#include <functional>

namespace veltrix {

// The smallest index below `count` for which `test` returns true, or `count` when there is none.
// `test` runs on up to `threads` threads at once (the calling thread among them), each index
// at most once; every index below the one returned has been tested, later ones may have been.
// An exception from `test` ends the search at its index as a match would: it is rethrown when
// no earlier index matched or threw. `test` must be safe to call from several threads.
[[nodiscard]] std::size_t firstInOrder(std::size_t count, unsigned threads,
                                       const std::function<bool(std::size_t index)> &test);

} // namespace veltrix
