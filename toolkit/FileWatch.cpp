// The part of the file watch shared by every system: following the name, and telling a change
// once it has settled. Each system's folder watch lives in a FileWatch_*.cpp.

#include "toolkit/FileWatch.h"

#include "toolkit/Invoke.h"

namespace toolkit {

FileWatch::FileWatch(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::settled);
}

FileWatch::~FileWatch() = default;

void FileWatch::watch(const std::string &path)
{
    if (path == m_path)
        return;
    m_settle.stop();
    m_path = path;
    m_named = false;
    if (!m_folder && path.empty())
        return;
    if (!m_folder)
        m_folder =
            std::make_unique<FolderWatch>(this, [this](bool named) { folderChanged(named); });
    m_folder->watch(path.empty() ? path : FolderWatch::absolute(path));
    m_seen = FolderWatch::lookAt(m_path);
}

void FileWatch::checkAgainSoon()
{
    if (m_path.empty())
        return;
    m_named = true;
    m_settle.start(kAgainMs);
}

void FileWatch::folderChanged(bool named)
{
    // Another file of the folder (the backup, a temporary file, another pilot) does not hold
    // the settling up for ever, and settled() tells its change only if the name's look changed.
    m_named = m_named || named;
    if (named || !m_settle.isActive())
        m_settle.start(kSettleMs);
}

void FileWatch::settled()
{
    if (m_folder)
        m_folder->refresh();
    const Look now = FolderWatch::lookAt(m_path);
    const bool changed = m_named || !(now == m_seen);
    m_named = false;
    m_seen = now;
    if (changed)
        callHandler(onChange);
}

} // namespace toolkit
