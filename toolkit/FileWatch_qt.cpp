// Where the system has no notifications of our own: Qt's watcher, on the file and its folder.

#include "toolkit/FileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace toolkit {

struct FolderWatch::System
{
    QFileSystemWatcher watcher;
    QString path;
};

FolderWatch::FolderWatch(const QString &path, QObject *context,
                         std::function<void(bool named)> changed)
    : m_system(std::make_unique<System>())
{
    m_system->path = path;
    // The folder tells when a file is renamed over the name, or made anew under it.
    m_system->watcher.addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        m_system->watcher.addPath(path);
    QObject::connect(&m_system->watcher, &QFileSystemWatcher::fileChanged, context,
                     [changed] { changed(true); });
    QObject::connect(&m_system->watcher, &QFileSystemWatcher::directoryChanged, context,
                     [changed] { changed(false); });
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::refresh()
{
    // A file renamed over the name, or deleted and made anew, is a new file for the system:
    // the watch goes onto it.
    if (QFileInfo::exists(m_system->path) && !m_system->watcher.files().contains(m_system->path))
        m_system->watcher.addPath(m_system->path);
}

} // namespace toolkit
