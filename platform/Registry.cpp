// What the registry look-up says on every platform: the names of branches and value types, and
// the error for a value of the wrong type.

#include "platform/Registry.h"

namespace veltrix {

namespace {

std::string typeErrorMessage(const std::string &key, const std::string &valueName,
                             const std::string &typeName, const std::string &source)
{
    return "The registry value \"" + valueName + "\" of HKEY_LOCAL_MACHINE\\" + key +
           " is not a string but " + typeName + " (in " + source + ")";
}

} // namespace

RegistryValueError::RegistryValueError(const std::string &key, const std::string &valueName,
                                       const std::string &source)
    : std::runtime_error("The registry value \"" + valueName + "\" of HKEY_LOCAL_MACHINE\\" + key +
                         " is longer than the " + std::to_string(kMaxStringLength) +
                         " characters Windows allows a string, once expanded (in " + source + ")")
{}

const char *branchName(RegistryBranch branch)
{
    return branch == RegistryBranch::Wow6432Node ? "Wow6432Node" : "plain";
}

std::string registryTypeName(RegistryType type)
{
    switch (type) {
    case RegistryType::None:
        return "REG_NONE";
    case RegistryType::String:
        return "REG_SZ";
    case RegistryType::ExpandString:
        return "REG_EXPAND_SZ";
    case RegistryType::Binary:
        return "REG_BINARY";
    case RegistryType::Dword:
        return "REG_DWORD";
    case RegistryType::DwordBigEndian:
        return "REG_DWORD_BIG_ENDIAN";
    case RegistryType::Link:
        return "REG_LINK";
    case RegistryType::MultiString:
        return "REG_MULTI_SZ";
    case RegistryType::Qword:
        return "REG_QWORD";
    }
    return "registry type " + std::to_string(static_cast<std::uint32_t>(type));
}

RegistryTypeError::RegistryTypeError(const std::string &key, const std::string &valueName,
                                     const std::string &typeName, const std::string &source)
    : std::runtime_error(typeErrorMessage(key, valueName, typeName, source)), m_key(key),
      m_valueName(valueName)
{}

} // namespace veltrix
