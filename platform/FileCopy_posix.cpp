// Copying a file and writing a file's bytes on POSIX: a temporary file beside the target, flushed
// and renamed over it, or the target written in place where its folder takes no new file.

#include "platform/FileCopy.h"

#include "platform/RetryInterrupted.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace veltrix {

namespace {

constexpr int kTemporaryAttempts = 100;

// A folder held open only to make and rename files in it: no permission to list it is needed.
#ifdef O_PATH
constexpr int kFolderAccess = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderAccess = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// `failed` says what could not be done ("Cannot copy A to B"), `why` why not.
CopyResult failure(const std::string &failed, const std::string &why)
{
    return {false, failed + ": " + why, false};
}

std::string systemReason(int error)
{
    return std::strerror(error);
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    [[nodiscard]] int get() const { return m_fd; }
    // Closes now and reports the system's verdict; the descriptor is gone either way.
    [[nodiscard]] int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd;
};

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int openRetrying(const char *path, int flags, mode_t mode = 0)
{
    return retryInterrupted([&] { return ::open(path, flags, mode); });
}

// 0 or the errno of the first failure.
int writeAll(int to, const char *data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = retryInterrupted([&] { return ::write(to, data + done, size - done); });
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        done += std::size_t(put);
    }
    return 0;
}

// All of `from`, from its start; 0 or the errno of the first failure.
int copyBytes(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) != 0)
        return errno;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got =
            retryInterrupted([&] { return ::read(from, buffer.data(), buffer.size()); });
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (const int error = writeAll(to, buffer.data(), std::size_t(got)))
            return error;
    }
}

// A new file in `folder` with a short name of fixed length, so that it fits wherever the
// target's name does (a name may have 255 bytes): hidden, and no profile pattern matches it,
// should a crash leave it behind. `name` is its name in that folder.
int createTemporary(int folder, std::string &name, mode_t mode)
{
    static unsigned counter = 0;
    std::minstd_rand random(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid() ^ ++counter));
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string tail;
        for (int i = 0; i < 8; ++i)
            tail += kLetters[random() % (sizeof(kLetters) - 1)];
        name = ".veltrix-" + tail + ".tmp";
        const int fd = retryInterrupted([&] {
            return ::openat(folder, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        });
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// What is at the target's name before anything is written.
struct Target
{
    // The name as given, for messages.
    std::string name;
    // Where the bytes go: the name itself, or the file that a symbolic link there leads to.
    // Its folder is where the temporary file is made, and the name within it is replaced.
    std::string path;
    // `path` names something already; `file` is what it is (a link followed).
    bool exists = false;
    struct stat file = {};
};

// What a thing that is no regular file is, after its name ("… is a folder").
std::string whatItIs(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return " is a folder";
    if (S_ISFIFO(st.st_mode))
        return " is a named pipe (FIFO), not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return " is a device, not a file";
    if (S_ISSOCK(st.st_mode))
        return " is a socket, not a file";
    return " is not a file";
}

// Looks at `name`: empty when it may be looked at further (`t` says what is there), else why
// the write is refused, for a person. A symbolic link is followed as the system's copy follows
// it (`links`): the bytes go into the regular file it leads to, by that file's own name and in
// that file's folder, so the link stays a link. A link that leads nowhere is refused, as that
// copy refuses to write through it, and so is one whose file has no name to reach it by (an
// open file that was deleted, behind /proc). Whatever a link leads to that is no regular file
// (a device, a pipe: /dev/stdout) is refused by refusal() below, as that kind of thing itself.
std::string examine(const std::string &name, Links links, Target &t)
{
    t.name = name;
    t.path = name;
    struct stat entry
    {
    };
    if (::lstat(name.c_str(), &entry) != 0)
        return errno == ENOENT ? std::string() : systemReason(errno);
    if (!S_ISLNK(entry.st_mode)) {
        t.exists = true;
        t.file = entry;
        return {};
    }
    if (links == Links::Refuse)
        return name + " is a symbolic link";
    struct stat led
    {
    };
    if (::stat(name.c_str(), &led) != 0)
        return errno == ENOENT ? name + " is a symbolic link that leads to no file"
                               : systemReason(errno);
    t.exists = true;
    t.file = led;
    if (!S_ISREG(led.st_mode))
        return {};
    char *real = ::realpath(name.c_str(), nullptr);
    struct stat there
    {
    };
    const bool named = real && ::lstat(real, &there) == 0 && S_ISREG(there.st_mode) &&
                       there.st_dev == led.st_dev && there.st_ino == led.st_ino;
    if (real)
        t.path = real;
    std::free(real);
    if (!named)
        return name + " is a symbolic link to a file that has no name to write it by";
    return {};
}

// Why the target may not be written, for a person; empty when it may.
std::string refusal(const Target &t)
{
    if (!t.exists)
        return {};
    if (!S_ISREG(t.file.st_mode))
        return t.name + whatItIs(t.file);
    if ((t.file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return t.name + " is read-only";
    return {};
}

// The one rule for what a written file has besides its bytes, for every write here (a Save's
// backup, a copy, Save As, the command line's --output):
// - A copy of a file (`like`: the profile a backup is made of, copyFile's source) has that
//   file's permission bits, made writable by its owner (or the next Save could not replace its
//   backup, nor Save As write into its copy), and its times, as the system's own copy gives.
// - Else a file that is replaced keeps its own permission bits.
// - Else the file is new and gets those of any new file of the user: 0666 less the umask (a
//   default ACL applies as well).
// A replaced file keeps its owner and group where the system lets us: as root, or as its owner
// (its group then only where we belong to it). Otherwise the new file is ours, as the file of
// any editor that saves by a new file becomes.
struct Attributes
{
    mode_t create = 0666;       // the temporary file's mode when it is made (the umask applies)
    std::optional<mode_t> mode; // set once the bytes are in; until then the file is owner-only
    const struct stat *times = nullptr;
    std::optional<std::pair<uid_t, gid_t>> owner;
};

Attributes attributesFor(const Target &t, const struct stat *like)
{
    Attributes a;
    if (like) {
        a.mode = (like->st_mode & 07777) | S_IWUSR;
        a.times = like;
    } else if (t.exists) {
        a.mode = t.file.st_mode & 07777;
    }
    if (a.mode)
        a.create = 0600;
    if (t.exists && (::geteuid() == 0 || t.file.st_uid == ::geteuid()))
        a.owner = std::pair(t.file.st_uid, t.file.st_gid);
    return a;
}

// Gives the written file `a`; 0 or the errno of the failure. The owner first: a change of
// owner clears the set-id bits, which the mode then puts back. A refused change of owner is
// no failure: the file stays ours.
int applyAttributes(int fd, const Attributes &a, bool changeOwner)
{
    if (changeOwner && a.owner) [[maybe_unused]]
        const int owned = ::fchown(fd, a.owner->first, a.owner->second);
    if (a.mode && ::fchmod(fd, *a.mode) != 0)
        return errno;
    if (a.times) {
        const struct timespec times[2] = {a.times->st_atim, a.times->st_mtim};
        if (::futimens(fd, times) != 0)
            return errno;
    }
    return 0;
}

std::string noRoomAnd(const std::string &target, const char *what)
{
    return "its folder takes no new file, and " + target + what;
}

// Why the bytes may not go into the target itself; empty when they may. Through a hard link
// they would land in a file that also lives elsewhere, and a file of another user that we may
// write is still not ours to rewrite.
std::string notItsOwn(const std::string &target, const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return noRoomAnd(target, " is a symbolic link");
    if (!S_ISREG(st.st_mode))
        return target + whatItIs(st);
    if (st.st_nlink != 1)
        return noRoomAnd(target, " has other names (hard links), which would change too");
    if (st.st_uid != ::geteuid())
        return noRoomAnd(target, " belongs to another user");
    return {};
}

// What goes into the target: the same care for copyFile's bytes and for writeFileBytes'.
struct Content
{
    // Puts every byte into `to` at its current position; 0 or the errno of the failure.
    std::function<int(int to)> write;
    Attributes attributes;
};

// The fallback for a folder that cannot take a new file: the bytes go into the existing
// target itself. Not atomic: a failure after the first byte may leave it damaged.
CopyResult writeInPlace(const Target &t, const Content &content, const std::string &failed)
{
    if (const std::string why = notItsOwn(t.name, t.file); !why.empty())
        return failure(failed, why);
    // O_NOFOLLOW and a second look at what was opened: a link or another file put in its place
    // meanwhile is refused all the same.
    Descriptor to(
        openRetrying(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (to.get() < 0)
        return failure(failed, errno == ELOOP ? noRoomAnd(t.name, " is a symbolic link")
                                              : systemReason(errno));
    struct stat now
    {
    };
    if (::fstat(to.get(), &now) != 0)
        return failure(failed, systemReason(errno));
    if (const std::string why = notItsOwn(t.name, now); !why.empty())
        return failure(failed, why);
    if (now.st_dev != t.file.st_dev || now.st_ino != t.file.st_ino)
        return failure(failed, t.name + " was replaced by another file meanwhile");
    const auto damaged = [&](int error) {
        return failure(failed, systemReason(error) + "; " + t.name + " may be damaged");
    };
    if (const int error = content.write(to.get()))
        return damaged(error);
    const off_t end = ::lseek(to.get(), 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(to.get(), end) != 0)
        return damaged(errno);
    // The owner of the folder may not own the file: the bytes matter, the rest is best effort.
    [[maybe_unused]] const int kept = applyAttributes(to.get(), content.attributes, false);
    if (::fsync(to.get()) != 0)
        return damaged(errno);
    if (const int error = to.close())
        return damaged(error);
    return {true, {}, false};
}

// A temporary file on its way to the target's place: made in the folder of the file the bytes
// go to (Target::path), which stays open, so that the file is renamed within the very folder
// it was made in.
struct Temporary
{
    Descriptor folder;
    std::string name; // in `folder`; empty: none (any more)

    void remove()
    {
        if (!name.empty())
            ::unlinkat(folder.get(), name.c_str(), 0);
        name.clear();
    }
};

// The first half of replace(): `content` written into a temporary file beside the target and
// flushed. On failure the temporary file is gone (`temporary.name` empty); `inPlace` when the
// folder takes no new file and the target itself is to be written instead.
CopyResult prepare(const Target &t, const Content &content, const std::string &failed,
                   Temporary &temporary, bool &inPlace)
{
    inPlace = false;
    temporary.folder = Descriptor(openRetrying(folderOf(t.path).c_str(), kFolderAccess));
    if (temporary.folder.get() < 0)
        return failure(failed, systemReason(errno));
    Descriptor to(
        createTemporary(temporary.folder.get(), temporary.name, content.attributes.create));
    if (to.get() < 0) {
        const int error = errno;
        temporary.name.clear();
        // The system's own copy refreshes a writable file in a folder that takes no new ones.
        if ((error == EACCES || error == EPERM) && t.exists) {
            inPlace = true;
            return {true, {}, false};
        }
        return failure(failed, systemReason(error));
    }
    const auto abandon = [&](int error) {
        temporary.remove();
        return failure(failed, systemReason(error));
    };
    if (const int error = content.write(to.get()))
        return abandon(error);
    if (const int error = applyAttributes(to.get(), content.attributes, true))
        return abandon(error);
    if (::fsync(to.get()) != 0)
        return abandon(errno);
    if (const int error = to.close())
        return abandon(error);
    return {true, {}, false};
}

// The second half: the prepared file renamed over the target, within the folder it was made
// in. What has taken the target's name meanwhile is looked at first: a rename never replaces a
// symbolic link or anything but a file.
CopyResult commitPrepared(const Target &t, Temporary &temporary, const std::string &failed)
{
    const std::string name = nameOf(t.path);
    const int folder = temporary.folder.get();
    struct stat now
    {
    };
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode)) {
        temporary.remove();
        return failure(failed, t.name + (S_ISLNK(now.st_mode)
                                             ? std::string(" was made a symbolic link meanwhile")
                                             : whatItIs(now)));
    }
    if (::renameat(folder, temporary.name.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        temporary.remove();
        return failure(failed, systemReason(error));
    }
    temporary.name.clear();
    // Best effort: the copy itself is complete already.
    const Descriptor synced(retryInterrupted(
        [&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (synced.get() >= 0)
        ::fsync(synced.get());
    return {true, {}, false};
}

// Makes the target hold `content`: written into a temporary file beside it, flushed, then
// renamed over it; on any failure the temporary file goes and an existing target keeps its
// bytes.
CopyResult replace(const Target &t, const Content &content, const std::string &failed)
{
    Temporary temporary;
    bool inPlace = false;
    const CopyResult prepared = prepare(t, content, failed, temporary, inPlace);
    if (!prepared)
        return prepared;
    if (inPlace)
        return writeInPlace(t, content, failed);
    return commitPrepared(t, temporary, failed);
}

} // namespace

CopyResult copyFile(const std::string &source, const std::string &target, Links links)
{
    const std::string failed = "Cannot copy " + source + " to " + target;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    Descriptor from(openRetrying(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (from.get() < 0)
        return failure(failed, systemReason(errno));
    struct stat sourceInfo
    {
    };
    if (::fstat(from.get(), &sourceInfo) != 0)
        return failure(failed, systemReason(errno));
    if (!S_ISREG(sourceInfo.st_mode))
        return failure(failed, source + " is not a file");
    const int flags = ::fcntl(from.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(from.get(), F_SETFL, flags & ~O_NONBLOCK);

    Target t;
    if (const std::string why = examine(target, links, t); !why.empty())
        return failure(failed, why);
    if (t.exists && t.file.st_dev == sourceInfo.st_dev && t.file.st_ino == sourceInfo.st_ino) {
        CopyResult same = failure(failed, "they are the same file");
        same.sameFile = true;
        return same;
    }
    if (const std::string why = refusal(t); !why.empty())
        return failure(failed, why);

    const int fd = from.get();
    const Content content{[fd](int to) { return copyBytes(fd, to); },
                          attributesFor(t, &sourceInfo)};
    return replace(t, content, failed);
}

CopyResult writeFileBytes(std::span<const std::uint8_t> bytes, const std::string &target)
{
    const std::string failed = "Cannot write " + target;
    Target t;
    if (const std::string why = examine(target, Links::Follow, t); !why.empty())
        return failure(failed, why);
    if (const std::string why = refusal(t); !why.empty())
        return failure(failed, why);

    const auto putBytes = [bytes](int to) {
        return writeAll(to, reinterpret_cast<const char *>(bytes.data()), bytes.size());
    };
    return replace(t, Content{putBytes, attributesFor(t, nullptr)}, failed);
}

struct PreparedBackup::State
{
    std::string failed;
    std::vector<std::uint8_t> bytes;
    struct stat like = {};
    Target t;
    Content content;
    Temporary temporary;
    bool inPlace = false;
    CopyResult prepared;
};

PreparedBackup::PreparedBackup() = default;
PreparedBackup::PreparedBackup(PreparedBackup &&) noexcept = default;
PreparedBackup &PreparedBackup::operator=(PreparedBackup &&) noexcept = default;

PreparedBackup::~PreparedBackup()
{
    if (m_state)
        m_state->temporary.remove();
}

const CopyResult &PreparedBackup::prepared() const
{
    static const CopyResult none;
    return m_state ? m_state->prepared : none;
}

CopyResult PreparedBackup::commit()
{
    if (!m_state)
        return {};
    State &s = *m_state;
    if (!s.prepared)
        return s.prepared;
    if (s.inPlace)
        return writeInPlace(s.t, s.content, s.failed);
    return commitPrepared(s.t, s.temporary, s.failed);
}

PreparedBackup prepareBackup(std::span<const std::uint8_t> bytes, const std::string &target,
                             const FileStream &like)
{
    PreparedBackup backup;
    backup.m_state = std::make_unique<PreparedBackup::State>();
    PreparedBackup::State &s = *backup.m_state;
    s.failed = "Cannot copy " + like.path() + " to " + target;
    s.bytes.assign(bytes.begin(), bytes.end());
    if (::fstat(int(like.native()), &s.like) != 0) {
        s.prepared = failure(s.failed, systemReason(errno));
        return backup;
    }
    // A backup's name is never written through: in a folder that others may write, a link
    // there would make the save overwrite whatever file it leads to.
    if (const std::string why = examine(target, Links::Refuse, s.t); !why.empty()) {
        s.prepared = failure(s.failed, why);
        return backup;
    }
    if (s.t.exists && s.t.file.st_dev == s.like.st_dev && s.t.file.st_ino == s.like.st_ino) {
        s.prepared = failure(s.failed, "they are the same file");
        s.prepared.sameFile = true;
        return backup;
    }
    if (const std::string why = refusal(s.t); !why.empty()) {
        s.prepared = failure(s.failed, why);
        return backup;
    }
    const std::vector<std::uint8_t> *data = &s.bytes;
    s.content =
        Content{[data](int to) {
                    return writeAll(to, reinterpret_cast<const char *>(data->data()), data->size());
                },
                attributesFor(s.t, &s.like)};
    s.prepared = prepare(s.t, s.content, s.failed, s.temporary, s.inPlace);
    return backup;
}

void removeLeftoverTemporaries(const std::string &folder, std::chrono::seconds olderThan)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const auto ours = [](std::string_view name) {
        // ".veltrix-" and 8 of createTemporary's letters, then ".tmp".
        constexpr std::string_view head = ".veltrix-", tail = ".tmp";
        if (name.size() != head.size() + 8 + tail.size() || !name.starts_with(head) ||
            !name.ends_with(tail))
            return false;
        for (const char c : name.substr(head.size(), 8))
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
                return false;
        return true;
    };
    const auto now = std::chrono::system_clock::now();
    while (const dirent *entry = ::readdir(dir)) {
        if (!ours(entry->d_name))
            continue;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const auto changed = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) +
                std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        if (now - changed >= olderThan)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace veltrix
