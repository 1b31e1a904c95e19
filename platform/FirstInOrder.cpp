// The first match of a search that tests several items at once, and how many it tests at once.

#include "platform/FirstInOrder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace veltrix {

namespace {

std::atomic<unsigned> g_keptCores{0};

// The cores the calling thread may run on.
unsigned usableCores()
{
#ifdef _WIN32
    return std::max(1u, std::thread::hardware_concurrency());
#else
    // Not hardware_concurrency(): it counts the cores online, also those taskset took away.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

} // namespace

unsigned searchThreads(unsigned most)
{
    const unsigned cores = usableCores(), kept = g_keptCores.load();
    const unsigned spare = cores > kept ? cores - kept : 1;
    return std::max(1u, std::min(most, spare));
}

void keepCoresFromSearches(unsigned cores)
{
    g_keptCores = cores;
}

void lowerThreadPriority()
{
#ifdef _WIN32
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#else
    // Linux gives each thread a nice value of its own, which the threads it starts inherit: 10,
    // as nice(1) takes it, gives the process's other threads the cores whenever they want them,
    // and the search still its share of a machine that is busy with other programs.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), std::min(now + 10, 19));
#endif
}

std::size_t firstInOrder(std::size_t count, unsigned threads,
                         const std::function<bool(std::size_t index)> &test)
{
    // Indices are handed out in order, and a worker stops at the first one past the best match
    // so far. That match only moves toward the front, so every index before the final one has
    // been handed out, and tested.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> best{count};
    std::vector<std::exception_ptr> failures(count);
    // Tests the next index; false once there is none left for this worker.
    const auto testNext = [&] {
        const std::size_t index = next.fetch_add(1);
        if (index >= best.load())
            return false;
        bool hit = false;
        try {
            hit = test(index);
        } catch (...) {
            failures[index] = std::current_exception();
            hit = true;
        }
        if (hit) {
            std::size_t seen = best.load();
            while (index < seen && !best.compare_exchange_weak(seen, index)) {
            }
        }
        return true;
    };
    const auto work = [&] {
        while (testNext()) {
        }
    };

    // The first item alone; then the rest on as many threads as there are items and spare
    // cores. The calling thread is one of them; a thread the system refuses leaves the work
    // to fewer.
    (void)testNext();
    const std::size_t left = best.load() == count && count > 1 ? count - 1 : 0;
    const std::size_t helpers =
        left > 1 ? std::min<std::size_t>(searchThreads(threads), left) - 1 : 0;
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
