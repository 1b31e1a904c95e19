// Copying a file and writing a file's bytes on POSIX: a temporary file beside the target, flushed
// and renamed over it, or the target written in place where its folder takes no new file.

#include "platform/FileCopy.h"

#include "platform/RetryInterrupted.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltrix {

namespace {

constexpr int kTemporaryAttempts = 100;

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

// A new file beside `target` with a short name of fixed length, so that it fits wherever the
// target's name does (a name may have 255 bytes): hidden, and no profile pattern matches it,
// should a crash leave it behind.
int createTemporary(const std::string &target, std::string &path, mode_t mode)
{
    static unsigned counter = 0;
    std::minstd_rand random(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid() ^ ++counter));
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string tail;
        for (int i = 0; i < 8; ++i)
            tail += kLetters[random() % (sizeof(kLetters) - 1)];
        path = folder + "/.veltrix-" + tail + ".tmp";
        const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// What the copy keeps of the source besides its bytes: the permission bits and the times, as
// the system's own copy does. A read-only source still gives a copy its owner can write, or
// the next Save could not replace its backup, nor Save As write into its copy.
int keepAttributes(int fd, const struct stat &source)
{
    if (::fchmod(fd, (source.st_mode & 07777) | S_IWUSR) != 0)
        return errno;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

// What is at the target's name before it is replaced.
struct Target
{
    // The name is taken, by a file or by a symbolic link.
    bool exists = false;
    // The entry itself, a symbolic link not followed.
    struct stat entry = {};
    // `file` holds what the name leads to: the entry, or the file a symbolic link points to.
    bool resolved = false;
    struct stat file = {};
};

// 0 or the errno that kept the target from being looked at. A missing target, or a symbolic
// link that leads nowhere, is no error: it is simply replaced.
int examine(const std::string &target, Target &t)
{
    if (::lstat(target.c_str(), &t.entry) != 0)
        return errno == ENOENT ? 0 : errno;
    t.exists = true;
    if (!S_ISLNK(t.entry.st_mode)) {
        t.file = t.entry;
        t.resolved = true;
        return 0;
    }
    if (::stat(target.c_str(), &t.file) == 0)
        t.resolved = true;
    else if (errno != ENOENT)
        return errno;
    return 0;
}

// Why the target may not be replaced, for a person; empty when it may. A symbolic link is
// judged by the file it points to.
std::string refusal(const std::string &target, const Target &t)
{
    if (!t.resolved)
        return {};
    if (S_ISDIR(t.file.st_mode))
        return target + " is a folder";
    if (!S_ISREG(t.file.st_mode))
        return target + " is not a file";
    if ((t.file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return target + " is read-only";
    return {};
}

std::string noRoomAnd(const std::string &target, const char *what)
{
    return "its folder takes no new file, and " + target + what;
}

// Why the bytes may not go into the target itself; empty when they may. Through a symbolic link
// or a hard link they would land in a file that also lives elsewhere, and a file of another
// user that we may write is still not ours to rewrite.
std::string notItsOwn(const std::string &target, const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return noRoomAnd(target, " is a symbolic link");
    if (!S_ISREG(st.st_mode))
        return target + " is not a file";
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
    // Gives the finished file what it keeps besides its bytes; 0 or the errno of the failure.
    std::function<int(int to)> finish;
    mode_t createMode = 0600; // the temporary file's, before the umask
};

// The fallback for a folder that cannot take a new file: the bytes go into the existing
// target itself. Not atomic: a failure after the first byte may leave it damaged.
CopyResult writeInPlace(const std::string &target, const Target &t, const Content &content,
                        const std::string &failed)
{
    if (const std::string why = notItsOwn(target, t.entry); !why.empty())
        return failure(failed, why);
    // O_NOFOLLOW and a second look at what was opened: a link put in its place meanwhile is
    // refused all the same.
    Descriptor to(
        openRetrying(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (to.get() < 0)
        return failure(failed, errno == ELOOP ? noRoomAnd(target, " is a symbolic link")
                                              : systemReason(errno));
    struct stat now
    {
    };
    if (::fstat(to.get(), &now) != 0)
        return failure(failed, systemReason(errno));
    if (const std::string why = notItsOwn(target, now); !why.empty())
        return failure(failed, why);
    const auto damaged = [&](int error) {
        return failure(failed, systemReason(error) + "; " + target + " may be damaged");
    };
    if (const int error = content.write(to.get()))
        return damaged(error);
    const off_t end = ::lseek(to.get(), 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(to.get(), end) != 0)
        return damaged(errno);
    // The owner of the folder may not own the file: the bytes matter, the rest is best effort.
    [[maybe_unused]] const int kept = content.finish(to.get());
    if (::fsync(to.get()) != 0)
        return damaged(errno);
    if (const int error = to.close())
        return damaged(error);
    return {true, {}, false};
}

void syncFolder(const std::string &folder)
{
    const Descriptor fd(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get()); // best effort: the copy itself is complete already
}

// The first half of replace(): `content` written into a temporary file beside the target and
// flushed. On failure the temporary file is gone (`temporary` empty); `inPlace` when the folder
// takes no new file and the target itself is to be written instead.
CopyResult prepare(const std::string &target, const Target &t, const Content &content,
                   const std::string &failed, std::string &temporary, bool &inPlace)
{
    inPlace = false;
    Descriptor to(createTemporary(target, temporary, content.createMode));
    if (to.get() < 0) {
        const int error = errno;
        temporary.clear();
        // The system's own copy refreshes a writable file in a folder that takes no new ones.
        if ((error == EACCES || error == EPERM) && t.exists) {
            inPlace = true;
            return {true, {}, false};
        }
        return failure(failed, systemReason(error));
    }
    const auto abandon = [&](int error) {
        ::unlink(temporary.c_str());
        temporary.clear();
        return failure(failed, systemReason(error));
    };
    if (const int error = content.write(to.get()))
        return abandon(error);
    if (t.resolved) {
        // Best effort: only root may give the file to another user.
        [[maybe_unused]] const int owned = ::fchown(to.get(), t.file.st_uid, t.file.st_gid);
    }
    if (const int error = content.finish(to.get()))
        return abandon(error);
    if (::fsync(to.get()) != 0)
        return abandon(errno);
    if (const int error = to.close())
        return abandon(error);
    return {true, {}, false};
}

// The second half: the prepared file renamed over the target.
CopyResult commitPrepared(const std::string &target, std::string &temporary,
                          const std::string &failed)
{
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        temporary.clear();
        return failure(failed, systemReason(error));
    }
    temporary.clear();
    syncFolder(folderOf(target));
    return {true, {}, false};
}

// Makes `target` hold `content`: written into a temporary file beside it, flushed, then renamed
// over it; on any failure the temporary file goes and an existing target keeps its bytes.
CopyResult replace(const std::string &target, const Target &t, const Content &content,
                   const std::string &failed)
{
    std::string temporary;
    bool inPlace = false;
    const CopyResult prepared = prepare(target, t, content, failed, temporary, inPlace);
    if (!prepared)
        return prepared;
    if (inPlace)
        return writeInPlace(target, t, content, failed);
    return commitPrepared(target, temporary, failed);
}

} // namespace

CopyResult copyFile(const std::string &source, const std::string &target)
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
    if (const int error = examine(target, t))
        return failure(failed, systemReason(error));
    if (t.resolved && t.file.st_dev == sourceInfo.st_dev && t.file.st_ino == sourceInfo.st_ino) {
        CopyResult same = failure(failed, "they are the same file");
        same.sameFile = true;
        return same;
    }
    if (const std::string why = refusal(target, t); !why.empty())
        return failure(failed, why);

    const int fd = from.get();
    // Owner-only until the copy is complete; then it gets the source's permissions.
    const Content content{[fd](int to) { return copyBytes(fd, to); },
                          [&sourceInfo](int to) { return keepAttributes(to, sourceInfo); }, 0600};
    return replace(target, t, content, failed);
}

CopyResult writeFileBytes(std::span<const std::uint8_t> bytes, const std::string &target)
{
    const std::string failed = "Cannot write " + target;
    Target t;
    if (const int error = examine(target, t))
        return failure(failed, systemReason(error));
    if (const std::string why = refusal(target, t); !why.empty())
        return failure(failed, why);

    const auto putBytes = [bytes](int to) {
        return writeAll(to, reinterpret_cast<const char *>(bytes.data()), bytes.size());
    };
    // A replaced file keeps its permission bits, and is owner-only until it is complete. A new
    // one is created with those of any new file of the user: the umask and a default ACL apply.
    const auto keepMode = [&t](int to) {
        return t.resolved && ::fchmod(to, t.file.st_mode & 07777) != 0 ? errno : 0;
    };
    const Content content{putBytes, keepMode, t.resolved ? mode_t(0600) : mode_t(0666)};
    return replace(target, t, content, failed);
}

struct PreparedBackup::State
{
    std::string target;
    std::string failed;
    std::vector<std::uint8_t> bytes;
    struct stat like = {};
    Target t;
    Content content;
    std::string temporary;
    bool inPlace = false;
    CopyResult prepared;
};

PreparedBackup::PreparedBackup() = default;
PreparedBackup::PreparedBackup(PreparedBackup &&) noexcept = default;
PreparedBackup &PreparedBackup::operator=(PreparedBackup &&) noexcept = default;

PreparedBackup::~PreparedBackup()
{
    if (m_state && !m_state->temporary.empty())
        ::unlink(m_state->temporary.c_str());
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
        return writeInPlace(s.target, s.t, s.content, s.failed);
    return commitPrepared(s.target, s.temporary, s.failed);
}

PreparedBackup prepareBackup(std::span<const std::uint8_t> bytes, const std::string &target,
                             const FileStream &like)
{
    PreparedBackup backup;
    backup.m_state = std::make_unique<PreparedBackup::State>();
    PreparedBackup::State &s = *backup.m_state;
    s.target = target;
    s.failed = "Cannot copy " + like.path() + " to " + target;
    s.bytes.assign(bytes.begin(), bytes.end());
    if (::fstat(int(like.native()), &s.like) != 0) {
        s.prepared = failure(s.failed, systemReason(errno));
        return backup;
    }
    if (const int error = examine(target, s.t)) {
        s.prepared = failure(s.failed, systemReason(error));
        return backup;
    }
    if (s.t.resolved && s.t.file.st_dev == s.like.st_dev && s.t.file.st_ino == s.like.st_ino) {
        s.prepared = failure(s.failed, "they are the same file");
        s.prepared.sameFile = true;
        return backup;
    }
    if (const std::string why = refusal(target, s.t); !why.empty()) {
        s.prepared = failure(s.failed, why);
        return backup;
    }
    const std::vector<std::uint8_t> *data = &s.bytes;
    const struct stat *attributes = &s.like;
    s.content =
        Content{[data](int to) {
                    return writeAll(to, reinterpret_cast<const char *>(data->data()), data->size());
                },
                [attributes](int to) { return keepAttributes(to, *attributes); }, 0600};
    s.prepared = prepare(target, s.t, s.content, s.failed, s.temporary, s.inPlace);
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
