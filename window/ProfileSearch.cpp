// The start-up search: finding the profile folder off the GUI thread, and handing the result back.

#include "window/ProfileSearch.h"

#include "platform/FirstInOrder.h"

#include "toolkit/FileDialog.h"

#include <QDir>
#include <QMetaObject>
#include <QThread>

ProfileSearch::Result ProfileSearch::run(const veltrix::RegistryReader &registry,
                                         const veltrix::VirtualStoreEnvironment &virtualStore)
{
    Result result;
    try {
        const veltrix::FoundProfileFolder found =
            veltrix::findProfileFolder(registry, virtualStore);
        result.folder = found.folder;
        result.originalFolder = found.originalFolder;
        for (veltrix::ListedProfile &profile : veltrix::listProfiles(found)) {
            if (profile.folder != result.folder)
                result.onlyInOriginal.push_back(profile.name);
            result.names.push_back(std::move(profile.name));
        }
        result.prefixes = veltrix::prefixDrives(found.registry);
        result.openStart = veltrix::likelyProfilePlace(found, result.prefixes,
                                                       toolkit::nativePath(QDir::homePath()));
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

ProfileSearch::ProfileSearch(QObject *context, veltrix::RegistryReader registry,
                             veltrix::VirtualStoreEnvironment virtualStore,
                             std::function<void(Result)> done)
{
    m_thread.reset(
        QThread::create([context, registry = std::move(registry),
                         virtualStore = std::move(virtualStore), done = std::move(done)] {
            // Behind the GUI thread, which draws the intro meanwhile: this thread, and the
            // registry files' readers it starts, on the cores it leaves them.
            veltrix::lowerThreadPriority();
            auto result = std::make_shared<Result>(run(registry, virtualStore));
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
