#pragma once

// Work that may wait (for a lock another program holds, for a file being written) done beside
// the GUI thread, whose event loop goes on meanwhile: the window repaints and answers the
// pointer, and says that it waits once the wait is longer than a moment.

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace toolkit {

// Runs `work` on a thread of its own while the calling thread's event loop goes on, and returns
// what it returned (or throws what it threw). Work done within `graceMs` (most of it) returns
// before the event loop runs at all, as if it had run on the calling thread. `stillWanted` tells
// the work whether it is still wanted: false once the program is ending, so that it gives its waits
// up. `note` runs once when the work takes longer than `noteAfterMs`. The caller keeps its own
// handlers from starting other such work meanwhile.
template<typename Result>
Result runAside(const std::function<Result(const std::function<bool()> &stillWanted)> &work,
                int noteAfterMs, const std::function<void()> &note, int graceMs = 200)
{
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    const std::function<bool()> stillWanted = [wanted] { return wanted->load(); };
    std::optional<Result> result;
    std::exception_ptr error;
    std::atomic<bool> done = false;
    std::mutex mutex;
    std::condition_variable finished;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result = work(stillWanted);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        finished.notify_all();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait_for(lock, std::chrono::milliseconds(graceMs), [&] { return done.load(); });
    }
    QTimer noteTimer;
    noteTimer.setSingleShot(true);
    QObject::connect(&noteTimer, &QTimer::timeout, &loop, [&note] {
        if (note)
            note();
    });
    noteTimer.start(std::max(0, noteAfterMs - graceMs));
    // A loop that returns before the work is done was ended by the program's end.
    while (!done)
        if (loop.exec() != 0 || !done)
            wanted->store(false);
    worker.join();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

} // namespace toolkit
