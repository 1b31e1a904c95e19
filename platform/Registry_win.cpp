// The registry look-up on Windows: a string value of HKEY_LOCAL_MACHINE in the 32-bit view,
// with %NAME% expanded.

#include "platform/Registry.h"

#include "platform/WinText.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace veltrix {

namespace {

constexpr const char *kSource = "the Windows registry (32-bit view)";

class KeyHandle
{
public:
    KeyHandle() = default;
    ~KeyHandle()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    KeyHandle(const KeyHandle &) = delete;
    KeyHandle &operator=(const KeyHandle &) = delete;
    HKEY *receive() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// The 32-bit view is Software\Wow6432Node on a 64-bit Windows.
bool is64BitWindows()
{
#if defined(_WIN64)
    return true;
#else
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
#endif
}

// Nothing when the expanded text would be longer than Windows allows a string.
std::optional<std::wstring> expanded(const std::wstring &text)
{
    std::vector<wchar_t> buffer(text.size() + 1);
    for (;;) {
        const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), buffer.data(),
                                                         static_cast<DWORD>(buffer.size()));
        if (needed == 0)
            return text;
        if (needed > kMaxStringLength + 1) // the count holds the final zero
            return std::nullopt;
        if (needed <= buffer.size())
            return std::wstring(buffer.data());
        buffer.resize(needed);
    }
}

} // namespace

// A Windows look-up needs no environment.
RegistryEnvironment RegistryEnvironment::fromProcess()
{
    return {};
}

RegistryLookup readMachineString(const std::string &key, const std::string &valueName,
                                 const RegistryEnvironment &)
{
    RegistryLookup lookup;
    const std::string subkey = key.starts_with('\\') ? key.substr(1) : key;
    const std::string where = "HKEY_LOCAL_MACHINE\\" + subkey + " in " + kSource;

    KeyHandle handle;
    const LSTATUS opened = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(subkey).c_str(), 0,
                                           KEY_QUERY_VALUE | KEY_WOW64_32KEY, handle.receive());
    if (opened != ERROR_SUCCESS) {
        lookup.searched.push_back(
            where + ": " +
            (opened == ERROR_FILE_NOT_FOUND
                 ? std::string("no such key")
                 : "cannot be opened (error " + std::to_string(opened) + ")"));
        return lookup;
    }
    lookup.keyFound = true;
    lookup.source = kSource;
    lookup.branch = is64BitWindows() ? RegistryBranch::Wow6432Node : RegistryBranch::Plain;
    lookup.keyPath = subkey;
    if (lookup.branch == RegistryBranch::Wow6432Node && subkey.find('\\') != std::string::npos)
        lookup.keyPath.insert(subkey.find('\\'), "\\Wow6432Node");

    const std::wstring name = widen(valueName);
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS read = ::RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type,
                                                data.empty() ? nullptr : data.data(), &size);
        if (read == ERROR_SUCCESS && !data.empty() && size <= data.size()) {
            data.resize(size);
            break;
        }
        if (read != ERROR_SUCCESS && read != ERROR_MORE_DATA)
            return lookup; // no such value, or none that can be read: no value
        // Room for a final zero the stored string may lack.
        data.assign(static_cast<std::size_t>(size) + sizeof(wchar_t), 0);
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw RegistryTypeError(lookup.keyPath, valueName,
                                registryTypeName(static_cast<RegistryType>(type)), kSource);

    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    std::optional<std::wstring> usable = text;
    if (text.size() > kMaxStringLength)
        usable.reset();
    else if (type == REG_EXPAND_SZ)
        usable = expanded(text);
    if (!usable)
        throw RegistryValueError(lookup.keyPath, valueName, kSource);
    lookup.value = narrow(*usable);
    return lookup;
}

} // namespace veltrix
