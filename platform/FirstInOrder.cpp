// The first match of a search that tests several items at once.

#include "platform/FirstInOrder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace veltrix {

std::size_t firstInOrder(std::size_t count, unsigned threads,
                         const std::function<bool(std::size_t index)> &test)
{
    // Indices are handed out in order, and a worker stops at the first one past the best match
    // so far. That match only moves toward the front, so every index before the final one has
    // been handed out, and tested.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> best{count};
    std::vector<std::exception_ptr> failures(count);
    const auto work = [&] {
        for (;;) {
            const std::size_t index = next.fetch_add(1);
            if (index >= best.load())
                return;
            bool hit = false;
            try {
                hit = test(index);
            } catch (...) {
                failures[index] = std::current_exception();
                hit = true;
            }
            if (!hit)
                continue;
            std::size_t seen = best.load();
            while (index < seen && !best.compare_exchange_weak(seen, index)) {
            }
        }
    };

    // The calling thread is one of them; a thread the system refuses leaves the work to fewer.
    const std::size_t helpers =
        count > 1 && threads > 1 ? std::min<std::size_t>(threads, count) - 1 : 0;
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error &) {
            break;
        }
    }
    work();
    for (std::thread &thread : pool)
        thread.join();

    const std::size_t found = best.load();
    if (found < count && failures[found])
        std::rethrow_exception(failures[found]);
    return found;
}

} // namespace veltrix
