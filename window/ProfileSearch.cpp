#include "window/ProfileSearch.h"

#include "library/FolderScan.h"

#include <QMetaObject>
#include <QThread>

ProfileSearch::Result ProfileSearch::run(const veltrix::RegistryReader &registry)
{
    Result result;
    try {
        result.folder = veltrix::findProfileFolder(registry).folder;
        result.names = veltrix::scanFolder(result.folder);
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

ProfileSearch::ProfileSearch(QObject *context, veltrix::RegistryReader registry,
                             std::function<void(Result)> done)
{
    m_thread.reset(
        QThread::create([context, registry = std::move(registry), done = std::move(done)] {
            auto result = std::make_shared<Result>(run(registry));
            // `context` outlives the thread (its owner waits for it); a call still queued when
            // it goes is dropped by Qt.
            QMetaObject::invokeMethod(
                context, [done, result] { done(std::move(*result)); }, Qt::QueuedConnection);
        }));
    m_thread->start();
}

ProfileSearch::~ProfileSearch()
{
    m_thread->wait();
}
