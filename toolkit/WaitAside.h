#pragma once

// Work that may wait (for a lock another program holds, for a file being written) done beside
// the GUI thread, whose event loop goes on meanwhile: the window repaints and answers the
// pointer, and says that it waits once the wait is longer than a moment.

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace toolkit {

// Runs `work` on a thread of its own while the calling thread's event loop goes on, and returns
// what it returned (or throws what it threw). `stillWanted` tells the work whether it is still
// wanted: false once the program is ending, so that it gives its waits up. `note` runs once
// when the work takes longer than `noteAfterMs`. The caller keeps its own handlers from
// starting other such work meanwhile.
template<typename Result>
Result runAside(const std::function<Result(const std::function<bool()> &stillWanted)> &work,
                int noteAfterMs, const std::function<void()> &note)
{
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    const std::function<bool()> stillWanted = [wanted] { return wanted->load(); };
    std::optional<Result> result;
    std::exception_ptr error;
    std::atomic<bool> done = false;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result = work(stillWanted);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer noteTimer;
    noteTimer.setSingleShot(true);
    QObject::connect(&noteTimer, &QTimer::timeout, &loop, [&note] {
        if (note)
            note();
    });
    noteTimer.start(noteAfterMs);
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
