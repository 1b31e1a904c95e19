// Copying a file and writing a file's bytes on Windows: a temporary file beside the target,
// flushed and then moved over it, the source never touched.

#include "platform/FileCopy.h"

#include "platform/WinText.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>
#include <windows.h>

namespace veltrix {

namespace {

constexpr int kTemporaryAttempts = 100;

// `failed` says what could not be done ("Cannot copy A to B"), `why` why not.
CopyResult failure(const std::string &failed, const std::string &why)
{
    return {false, failed + ": " + why, false};
}

std::string systemReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
    if (text)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : narrow(message);
}

class Handle
{
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_handle(h) {}
    ~Handle()
    {
        if (valid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    [[nodiscard]] bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return m_handle; }
    // Closes now; false (with GetLastError) when the system reports a failure.
    [[nodiscard]] bool close()
    {
        const HANDLE h = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(h) != 0;
    }

private:
    HANDLE m_handle;
};

bool sameFile(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

DWORD writeAll(HANDLE to, const char *data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(to, data + done, want, &put, nullptr))
            return ::GetLastError();
        if (put == 0)
            return ERROR_WRITE_FAULT;
        done += put;
    }
    return ERROR_SUCCESS;
}

DWORD copyBytes(HANDLE from, HANDLE to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return ::GetLastError();
        if (got == 0)
            return ERROR_SUCCESS;
        if (const DWORD error = writeAll(to, buffer.data(), got); error != ERROR_SUCCESS)
            return error;
    }
}

// The folder part of `target` with its separator ("" for a bare name, "C:" for "C:name").
std::string folderOf(const std::string &target)
{
    const std::size_t last = target.find_last_of("\\/");
    if (last != std::string::npos)
        return target.substr(0, last + 1);
    return target.size() >= 2 && target[1] == ':' ? target.substr(0, 2) : std::string();
}

// A new hidden file beside `target` with a short name of fixed length, so that it fits
// wherever the target's name does; `path` is its name for Win32 calls.
HANDLE createTemporary(const std::string &target, std::wstring &path)
{
    const std::string folder = folderOf(target);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const unsigned long long seed =
            (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64() ^
            (++counter * 0x9E3779B9ull);
        std::string tail(8, '0');
        for (int i = 0; i < 8; ++i)
            tail[static_cast<std::size_t>(i)] = "0123456789abcdef"[(seed >> (4 * i)) & 0xF];
        path = widePath(folder + ".veltrix-" + tail + ".tmp");
        const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

// What is at the target's name before it is replaced.
struct Target
{
    bool exists = false;
    BY_HANDLE_FILE_INFORMATION info{};
};

// Looks at the target: nothing when it may be replaced (`t` says whether there is one), else why
// not. `source`, for a copy: a target that is the source itself is refused.
std::optional<CopyResult> examine(const std::wstring &to, const std::string &target,
                                  const std::string &failed,
                                  const BY_HANDLE_FILE_INFORMATION *source, Target &t)
{
    // Only looked at, with every kind of sharing; closed again before it is replaced. A
    // reparse point (a symbolic link, a junction) is looked at itself, and refused below: the
    // move would replace the link, and writing through it could land anywhere.
    const Handle existing(::CreateFileW(
        to.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (!existing.valid()) {
        if (const DWORD error = ::GetLastError();
            error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return failure(failed, systemReason(error));
        return std::nullopt;
    }
    // Asked first: a device need not answer the question for files.
    if (::GetFileType(existing.get()) != FILE_TYPE_DISK)
        return failure(failed, target + " is a device, not a file");
    if (!::GetFileInformationByHandle(existing.get(), &t.info))
        return failure(failed, systemReason(::GetLastError()));
    if (source && sameFile(*source, t.info)) {
        CopyResult same = failure(failed, "they are the same file");
        same.sameFile = true;
        return same;
    }
    if (t.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return failure(failed, target + " is a symbolic link");
    if (t.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failure(failed, target + " is a folder");
    if (t.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return failure(failed, target + " is read-only");
    t.exists = true;
    return std::nullopt;
}

// What goes into the target: the same care for copyFile's bytes and for writeFileBytes'.
struct Content
{
    // Puts every byte into `to`; ERROR_SUCCESS or the error.
    std::function<DWORD(HANDLE to)> write;
    // Gives the finished file what it keeps besides its bytes; ERROR_SUCCESS or the error.
    std::function<DWORD(HANDLE to)> finish;
};

// The first half of replace(): `content` written into a temporary file beside the target and
// flushed, with its attributes. On failure the temporary file is gone (`temporary` empty).
CopyResult prepare(const std::string &target, const Target &t, const Content &content,
                   const std::string &failed, std::wstring &temporary)
{
    Handle out(createTemporary(target, temporary));
    if (!out.valid()) {
        temporary.clear();
        return failure(failed, systemReason(::GetLastError()));
    }
    const auto abandon = [&](DWORD error) {
        ::DeleteFileW(temporary.c_str());
        temporary.clear();
        return failure(failed, systemReason(error));
    };
    if (const DWORD error = content.write(out.get()); error != ERROR_SUCCESS)
        return abandon(error);
    if (const DWORD error = content.finish(out.get()); error != ERROR_SUCCESS)
        return abandon(error);
    if (!::FlushFileBuffers(out.get()))
        return abandon(::GetLastError());
    if (!out.close())
        return abandon(::GetLastError());
    // The new file takes the replaced file's attributes, or those of any new file.
    const DWORD attributes = t.exists
                                 ? t.info.dwFileAttributes &
                                       (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
                                 : FILE_ATTRIBUTE_ARCHIVE;
    if (!::SetFileAttributesW(temporary.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL))
        return abandon(::GetLastError());
    return {true, {}, false};
}

// The second half: the prepared file moved over the target.
CopyResult commitPrepared(const std::string &target, std::wstring &temporary,
                          const std::string &failed)
{
    // A link or a folder put at the name meanwhile is never replaced.
    if (const DWORD now = ::GetFileAttributesW(widePath(target).c_str());
        now != INVALID_FILE_ATTRIBUTES &&
        (now & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        ::DeleteFileW(temporary.c_str());
        temporary.clear();
        return failure(failed, target + (now & FILE_ATTRIBUTE_REPARSE_POINT
                                             ? " was made a symbolic link meanwhile"
                                             : " is a folder"));
    }
    if (!::MoveFileExW(temporary.c_str(), widePath(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        temporary.clear();
        return failure(failed, systemReason(error));
    }
    temporary.clear();
    return {true, {}, false};
}

// Makes `to` hold `content`: written into a temporary file beside it, flushed, then moved over
// it; on any failure the temporary file goes and an existing target keeps its bytes.
CopyResult replace(const std::string &target, const Target &t, const Content &content,
                   const std::string &failed)
{
    std::wstring temporary;
    const CopyResult prepared = prepare(target, t, content, failed, temporary);
    if (!prepared)
        return prepared;
    return commitPrepared(target, temporary, failed);
}

} // namespace

namespace {

// A source or target that names a data stream or a device, refused before anything is made.
std::optional<CopyResult> refusedName(const std::string &path, const std::string &failed)
{
    if (const std::optional<std::string> refused = win32NameRefusal(path))
        return failure(failed, *refused);
    return std::nullopt;
}

} // namespace

// A reparse point at the target is refused whatever `links` says: the file it leads to may be
// on another volume or a share, where the temporary file could not be made beside it.
CopyResult copyFile(const std::string &source, const std::string &target, Links)
{
    const std::string failed = "Cannot copy " + source + " to " + target;
    for (const std::string *path : {&source, &target})
        if (std::optional<CopyResult> refused = refusedName(*path, failed))
            return *refused;
    const std::wstring from = widePath(source);
    const std::wstring to = widePath(target);

    // Others may read the source meanwhile, but nobody may write it. A FileLock's handle on it
    // only reads, so a profile held by that lock is still backed up.
    const Handle in(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.valid())
        return failure(failed, systemReason(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION sourceInfo{};
    if (!::GetFileInformationByHandle(in.get(), &sourceInfo))
        return failure(failed, systemReason(::GetLastError()));
    if (sourceInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failure(failed, source + " is not a file");

    Target t;
    if (std::optional<CopyResult> refused = examine(to, target, failed, &sourceInfo, t))
        return *refused;
    const Content content{[&in](HANDLE out) { return copyBytes(in.get(), out); },
                          [&sourceInfo](HANDLE out) -> DWORD {
                              // The system's own copy keeps the source's last-write time.
                              return ::SetFileTime(out, nullptr, nullptr,
                                                   &sourceInfo.ftLastWriteTime)
                                         ? ERROR_SUCCESS
                                         : ::GetLastError();
                          }};
    return replace(target, t, content, failed);
}

CopyResult writeFileBytes(std::span<const std::uint8_t> bytes, const std::string &target)
{
    const std::string failed = "Cannot write " + target;
    if (std::optional<CopyResult> refused = refusedName(target, failed))
        return *refused;
    const std::wstring to = widePath(target);
    Target t;
    if (std::optional<CopyResult> refused = examine(to, target, failed, nullptr, t))
        return *refused;
    const Content content{[bytes](HANDLE out) {
                              return writeAll(out, reinterpret_cast<const char *>(bytes.data()),
                                              bytes.size());
                          },
                          [](HANDLE) -> DWORD { return ERROR_SUCCESS; }};
    return replace(target, t, content, failed);
}

struct PreparedBackup::State
{
    std::string target;
    std::string failed;
    std::vector<std::uint8_t> bytes;
    FILETIME modified{};
    std::wstring temporary;
    CopyResult prepared;
};

PreparedBackup::PreparedBackup() = default;
PreparedBackup::PreparedBackup(PreparedBackup &&) noexcept = default;
PreparedBackup &PreparedBackup::operator=(PreparedBackup &&) noexcept = default;

PreparedBackup::~PreparedBackup()
{
    if (m_state && !m_state->temporary.empty())
        ::DeleteFileW(m_state->temporary.c_str());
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
    BY_HANDLE_FILE_INFORMATION source{};
    if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(like.native()), &source)) {
        s.prepared = failure(s.failed, systemReason(::GetLastError()));
        return backup;
    }
    s.modified = source.ftLastWriteTime;
    Target t;
    if (std::optional<CopyResult> refused =
            examine(widePath(target), target, s.failed, &source, t)) {
        s.prepared = *refused;
        return backup;
    }
    const std::vector<std::uint8_t> *data = &s.bytes;
    const FILETIME *modified = &s.modified;
    const Content content{
        [data](HANDLE out) {
            return writeAll(out, reinterpret_cast<const char *>(data->data()), data->size());
        },
        [modified](HANDLE out) -> DWORD {
            return ::SetFileTime(out, nullptr, nullptr, modified) ? ERROR_SUCCESS
                                                                  : ::GetLastError();
        }};
    s.prepared = prepare(target, t, content, s.failed, s.temporary);
    return backup;
}

void removeLeftoverTemporaries(const std::string &folder, std::chrono::seconds olderThan)
{
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':')
        prefix += '\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW(widePath(prefix + ".veltrix-????????.tmp").c_str(), FindExInfoBasic,
                           &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME nowTime{};
    ::GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME &t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const unsigned long long limit =
        static_cast<unsigned long long>(olderThan.count()) * 10'000'000ull; // 100 ns units
    do {
        const std::wstring name = found.cFileName;
        const bool hex =
            name.size() == 21 && std::all_of(name.begin() + 9, name.begin() + 17, [](wchar_t c) {
                return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
            });
        if (!hex ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            ticks(nowTime) - ticks(found.ftLastWriteTime) < limit)
            continue;
        ::DeleteFileW(widePath(prefix + narrow(name)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace veltrix
