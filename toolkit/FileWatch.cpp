#include "toolkit/FileWatch.h"

#include "toolkit/Invoke.h"

#include <QFileInfo>

namespace toolkit {

FileWatch::FileWatch(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::settled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::folderChanged);
}

void FileWatch::watch(const QString &path)
{
    if (path == m_path)
        return;
    m_settle.stop();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path = path;
    m_fileTold = false;
    if (path.isEmpty())
        return;
    // The folder tells when a file is renamed over the name, or made anew under it.
    m_folder = QFileInfo(path).absolutePath();
    m_watcher.addPath(m_folder);
    if (QFileInfo::exists(path))
        m_watcher.addPath(path);
    m_seen = look();
}

void FileWatch::checkAgainSoon()
{
    if (m_path.isEmpty())
        return;
    m_fileTold = true;
    m_settle.start(kAgainMs);
}

FileWatch::Look FileWatch::look() const
{
    const QFileInfo info(m_path); // a fresh QFileInfo: nothing cached from before
    Look seen;
    seen.exists = info.exists();
    if (seen.exists) {
        seen.size = info.size();
        seen.modified = info.lastModified();
        seen.changed = info.metadataChangeTime();
    }
    return seen;
}

void FileWatch::fileChanged()
{
    m_fileTold = true;
    m_settle.start(kSettleMs);
}

void FileWatch::folderChanged()
{
    // Any file of the folder: the backup, a temporary file, another pilot. settled() tells
    // only a change of the watched name.
    if (!m_settle.isActive())
        m_settle.start(kSettleMs);
}

void FileWatch::settled()
{
    // A file renamed over the name, or deleted and made anew, is a new file for the system:
    // the watch goes onto it.
    const Look now = look();
    if (now.exists && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    const bool changed = m_fileTold || !(now == m_seen);
    m_fileTold = false;
    m_seen = now;
    if (changed)
        callHandler(onChange);
}

} // namespace toolkit
