#include "platform/FileCopy.h"

#include "platform/WinText.h"

#include <filesystem>
#include <vector>
#include <windows.h>

namespace veltrix {

namespace {

constexpr int kTemporaryAttempts = 100;

CopyResult failure(const std::string &source, const std::string &target, const std::string &why)
{
    return {false, "Cannot copy " + source + " to " + target + ": " + why, false};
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

DWORD copyBytes(HANDLE from, HANDLE to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return ::GetLastError();
        if (got == 0)
            return ERROR_SUCCESS;
        for (DWORD done = 0; done < got;) {
            DWORD put = 0;
            if (!::WriteFile(to, buffer.data() + done, got - done, &put, nullptr))
                return ::GetLastError();
            if (put == 0)
                return ERROR_WRITE_FAULT;
            done += put;
        }
    }
}

// A new hidden file beside `target`, named after it with a counter and the process id.
HANDLE createTemporary(const std::wstring &target, std::wstring &path)
{
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    const std::wstring name = std::filesystem::path(target).filename().wstring();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::wstring tail = std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(::GetTickCount64()) + L"-" +
                                  std::to_wstring(++counter);
        path = (folder / (L"." + name + L"." + tail + L".tmp")).wstring();
        const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

CopyResult copyFile(const std::string &source, const std::string &target)
{
    const std::wstring from = widen(source);
    const std::wstring to = widen(target);

    // Others may read the source meanwhile, but nobody may write it.
    const Handle in(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.valid())
        return failure(source, target, systemReason(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION sourceInfo{};
    if (!::GetFileInformationByHandle(in.get(), &sourceInfo))
        return failure(source, target, systemReason(::GetLastError()));
    if (sourceInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failure(source, target, source + " is not a file");

    bool targetExists = false;
    DWORD targetAttributes = 0;
    {
        // Only looked at, with every kind of sharing; closed again before it is replaced.
        const Handle existing(::CreateFileW(to.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                            nullptr));
        if (existing.valid()) {
            BY_HANDLE_FILE_INFORMATION targetInfo{};
            if (!::GetFileInformationByHandle(existing.get(), &targetInfo))
                return failure(source, target, systemReason(::GetLastError()));
            if (sameFile(sourceInfo, targetInfo)) {
                CopyResult same = failure(source, target, "they are the same file");
                same.sameFile = true;
                return same;
            }
            if (targetInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                return failure(source, target, target + " is a folder");
            if (targetInfo.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                return failure(source, target, target + " is read-only");
            targetExists = true;
            targetAttributes = targetInfo.dwFileAttributes;
        } else if (const DWORD error = ::GetLastError();
                   error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return failure(source, target, systemReason(error));
        }
    }

    std::wstring temporary;
    Handle out(createTemporary(to, temporary));
    if (!out.valid())
        return failure(source, target, systemReason(::GetLastError()));
    const auto abandon = [&](DWORD error) {
        ::DeleteFileW(temporary.c_str());
        return failure(source, target, systemReason(error));
    };
    if (const DWORD error = copyBytes(in.get(), out.get()); error != ERROR_SUCCESS)
        return abandon(error);
    // As the system's own copy does: the backup has the profile's last-write time.
    if (!::SetFileTime(out.get(), nullptr, nullptr, &sourceInfo.ftLastWriteTime))
        return abandon(::GetLastError());
    if (!::FlushFileBuffers(out.get()))
        return abandon(::GetLastError());
    if (!out.close())
        return abandon(::GetLastError());
    // The copy takes the replaced file's attributes, or those of any new file.
    const DWORD attributes =
        targetExists
            ? targetAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
            : FILE_ATTRIBUTE_ARCHIVE;
    if (!::SetFileAttributesW(temporary.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL))
        return abandon(::GetLastError());
    if (!::MoveFileExW(temporary.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return abandon(::GetLastError());
    return {true, {}, false};
}

} // namespace veltrix
