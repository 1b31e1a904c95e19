#pragma once

// A byte stream on an existing file, never creating or truncating it: what the profile codec uses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace veltrix {

// The reason of the FileOpenError for a symbolic link where FileStream::Link::Refuse allows none.
inline constexpr const char *kSymbolicLinkReason = "it is a symbolic link";

// A byte stream on an existing file. It never creates or truncates a file: the profile codec
// only ever touches fixed positions of a file that is already there. Closed by the destructor
// on every path; close() reports what the destructor has to swallow.
class FileStream
{
public:
    enum class Mode
    {
        Read,
        Write,
        ReadWrite,
        // Reading and writing while others may still read, write, rename or delete the file:
        // a profile held through a whole save, whose waits must never keep the game from
        // writing it. What it reads is compared again before anything is written.
        ReadWriteShared
    };

    // What the last component of the path may be.
    enum class Link
    {
        Follow, // a symbolic link is followed, as by any open
        Refuse  // a symbolic link is refused ("it is a symbolic link")
    };

    // Which file a stream or a name stands for: the same two are the same file.
    struct Identity
    {
        std::uint64_t device = 0;
        std::uint64_t file = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // Throws FileOpenError, with the reason. Opening never blocks: anything but a regular file
    // (a folder, a FIFO, a socket, a device) is refused. A file without any write permission
    // is refused for Write and ReadWrite even where the system would let this user write it
    // (root), as a read-only file is refused on the game's own platform.
    FileStream(const std::string &path, Mode mode, Link link = Link::Follow);
    ~FileStream();
    FileStream(FileStream &&other) noexcept
        : m_path(std::move(other.m_path)),
#ifdef _WIN32
          m_handle(std::exchange(other.m_handle, nullptr)),
#else
          m_fd(std::exchange(other.m_fd, -1)),
#endif
          m_pos(other.m_pos), m_mode(other.m_mode)
    {
    }
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    [[nodiscard]] const std::string &path() const noexcept { return m_path; }
    [[nodiscard]] std::uint64_t size() const;

    // The file this stream has open.
    [[nodiscard]] Identity identity() const;
    // The file that `path` names now, its last component not followed (a symbolic link is a
    // file of its own); nothing when the name is gone or cannot be looked at.
    [[nodiscard]] static std::optional<Identity> identityOfName(const std::string &path);

    // Takes the exclusive advisory lock that our programs hold around a save of a profile
    // (FileLock's), on this very stream; false while another holder has it. Throws
    // FileIoError for any other failure. The lock goes with the stream.
    [[nodiscard]] bool tryLock();

    // The system's own descriptor (POSIX) or handle (Windows), for the platform's other files.
    [[nodiscard]] std::intptr_t native() const noexcept
    {
#ifdef _WIN32
        return reinterpret_cast<std::intptr_t>(m_handle);
#else
        return m_fd;
#endif
    }

    // Seeking past the end is allowed; a later write lengthens the file.
    void seek(std::uint64_t offset);

    // Reads up to buffer.size() bytes from the current position and returns how many arrived;
    // fewer only at the end of the file. Throws FileIoError when the system reports an error.
    [[nodiscard]] std::size_t read(std::span<std::uint8_t> buffer);

    // Writes all bytes or throws FileIoError (also for a short write: a full disk, a size limit).
    void write(std::span<const std::uint8_t> bytes);

    // Flushes what was written to the disk, so that it outlasts a crash or a power cut; throws
    // FileIoError "Cannot write file <path>: <reason>". After reading only there is nothing to
    // flush.
    void sync();

    // Throws FileIoError if the system reports a failure while closing.
    void close();

    // A stream opened for reading, read from the start into `buffer` and closed, in as few
    // system calls as the system allows (one open, one status, one read, one close): for a
    // reader of many small files. Returns how many bytes arrived (fewer only at the end of the
    // file) and sets `size` to the file's size as the system reported it when it was opened.
    // Throws as the constructor, read() and close() do.
    [[nodiscard]] static std::size_t readStart(const std::string &path,
                                               std::span<std::uint8_t> buffer,
                                               std::uint64_t &size);

private:
    std::string m_path;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    std::uint64_t m_pos = 0;
    Mode m_mode = Mode::Read;
};

} // namespace veltrix
