#pragma once

// A search over a list whose items cost a file read each (the registry files of many prefixes):
// several items at once, the answer still the one a loop from the front would give, on no more
// threads than the machine has cores to spare.

#include <cstddef>
#include <functional>

namespace veltrix {

// The smallest index below `count` for which `test` returns true, or `count` when there is none.
// `test` runs on up to searchThreads(threads) threads at once (the calling thread among them),
// each index at most once; every index below the one returned has been tested, later ones may
// have been. The first item is tested on the calling thread before any other thread starts: it
// is the place most likely to hold the answer, and starting a thread costs more than testing
// one item that is not there. An exception from `test` ends the search at its index as a match
// would: it is rethrown when no earlier index matched or threw. `test` must be safe to call
// from several threads. Threads it starts run at the calling thread's priority.
[[nodiscard]] std::size_t firstInOrder(std::size_t count, unsigned threads,
                                       const std::function<bool(std::size_t index)> &test);

// The threads a search that wants `most` of them uses: no more than the cores the calling thread
// may run on (taskset, cgroups' cpusets) less those kept for other work, and at least one, the
// caller's.
[[nodiscard]] unsigned searchThreads(unsigned most);

// Keeps `cores` of the process's cores free of searches from now on, for its other work: the
// window keeps one for its GUI thread, which draws the intro while the start-up search runs.
void keepCoresFromSearches(unsigned cores);

// Lowers the calling thread's scheduling priority, and that of the threads it starts from then
// on, below the process's other work: for a thread that searches while a window is drawn.
void lowerThreadPriority();

} // namespace veltrix
