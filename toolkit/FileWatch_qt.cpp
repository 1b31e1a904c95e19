// Where the system has no notifications of our own: Qt's watcher, on the file and its folder.

#include "toolkit/FileWatch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace toolkit {

struct FolderWatch::System
{
    QFileSystemWatcher watcher;
    QString path;
};

FolderWatch::FolderWatch(QObject *context, std::function<void(bool named)> changed)
    : m_system(std::make_unique<System>())
{
    QObject::connect(&m_system->watcher, &QFileSystemWatcher::fileChanged, context,
                     [changed] { changed(true); });
    QObject::connect(&m_system->watcher, &QFileSystemWatcher::directoryChanged, context,
                     [changed] { changed(false); });
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::watch(const std::string &nativePath)
{
    const QString path = QString::fromStdString(nativePath);
    QFileSystemWatcher &watcher = m_system->watcher;
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    if (!watcher.directories().isEmpty() && watcher.directories() != QStringList{folder})
        watcher.removePaths(watcher.directories());
    m_system->path = path;
    if (path.isEmpty())
        return;
    // The folder tells when a file is renamed over the name, or made anew under it.
    if (watcher.directories().isEmpty())
        watcher.addPath(folder);
    if (QFileInfo::exists(path))
        watcher.addPath(path);
}

void FolderWatch::refresh()
{
    // A file renamed over the name, or deleted and made anew, is a new file for the system:
    // the watch goes onto it.
    const QString &path = m_system->path;
    if (!path.isEmpty() && QFileInfo::exists(path) && !m_system->watcher.files().contains(path))
        m_system->watcher.addPath(path);
}

std::string FolderWatch::absolute(const std::string &path)
{
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

FileWatch::Look FolderWatch::lookAt(const std::string &path)
{
    const QFileInfo info(QString::fromStdString(path)); // fresh: nothing cached from before
    FileWatch::Look seen;
    seen.exists = info.exists();
    if (seen.exists) {
        seen.size = info.size();
        seen.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
        seen.changed = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    }
    return seen;
}

} // namespace toolkit
