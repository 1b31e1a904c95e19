// Linux: one inotify watch on the folder, which names the entry of every change. It follows the
// name by itself (a rename over it is IN_MOVED_TO with the name) and costs a descriptor and a
// socket notifier, where Qt's watcher brings some 180 KB of its code into memory. The
// descriptor is kept for the program's life: closing one makes the system wait for a moment.

#include "toolkit/FileWatch.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit {

struct FolderWatch::System
{
    int fd = -1;
    int wd = -1;        // the folder's watch, or -1
    std::string folder; // as the system spells them
    std::string name;   // the entry's name in the folder
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void(bool named)> changed;

    void addWatch()
    {
        constexpr uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE |
                                     IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                     IN_MOVE_SELF;
        wd = ::inotify_add_watch(fd, folder.c_str(), kEvents);
    }

    void removeWatch()
    {
        if (wd >= 0)
            ::inotify_rm_watch(fd, wd);
        wd = -1;
    }

    void readEvents()
    {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        bool named = false, lost = false;
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    lost = true; // events were dropped: any of them may have been ours
                } else if (event->wd != wd || wd < 0) {
                    continue; // a folder watched before
                } else if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    lost = true; // the folder itself went; refresh() watches it anew
                    if (event->mask & IN_IGNORED)
                        wd = -1;
                } else if (event->len && std::strcmp(event->name, name.c_str()) == 0) {
                    named = true;
                }
            }
        }
        if (named || lost)
            changed(named);
    }
};

FolderWatch::FolderWatch(QObject *context, std::function<void(bool named)> changed)
    : m_system(std::make_unique<System>())
{
    m_system->changed = std::move(changed);
    m_system->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_system->fd < 0)
        return; // no notifications (out of instances): the file is not followed
    m_system->notifier =
        std::make_unique<QSocketNotifier>(m_system->fd, QSocketNotifier::Read, context);
    QObject::connect(m_system->notifier.get(), &QSocketNotifier::activated, context,
                     [system = m_system.get()] { system->readEvents(); });
}

FolderWatch::~FolderWatch()
{
    m_system->notifier.reset();
    if (m_system->fd >= 0)
        ::close(m_system->fd);
}

void FolderWatch::watch(const std::string &path)
{
    System &s = *m_system;
    if (s.fd < 0)
        return;
    // The name's bytes as they are: a folder whose name is no UTF-8 is no other folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos
                                   ? std::string()
                                   : path.substr(0, std::max<std::size_t>(slash, 1));
    s.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (folder == s.folder && s.wd >= 0)
        return; // the next profile of the same folder
    s.removeWatch();
    s.folder = folder;
    if (!folder.empty())
        s.addWatch();
}

void FolderWatch::refresh()
{
    // The folder's watch sees every file that takes the name. Only a folder that was itself
    // removed or renamed, and made anew, needs the watch again.
    System &s = *m_system;
    if (s.fd >= 0 && s.wd < 0 && !s.folder.empty())
        s.addWatch();
}

std::string FolderWatch::absolute(const std::string &path)
{
    if (path.starts_with('/'))
        return path;
    std::string here(PATH_MAX, '\0');
    if (!::getcwd(here.data(), here.size()))
        return path;
    here.resize(std::strlen(here.c_str()));
    return here + (here.ends_with('/') ? "" : "/") + path;
}

FileWatch::Look FolderWatch::lookAt(const std::string &path)
{
    struct stat info
    {
    };
    FileWatch::Look seen;
    if (::stat(path.c_str(), &info) != 0)
        return seen;
    const auto ns = [](const timespec &t) {
        return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    seen.exists = true;
    seen.size = info.st_size;
    seen.modified = ns(info.st_mtim);
    seen.changed = ns(info.st_ctim);
    return seen;
}

} // namespace toolkit
