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

const char *branchName(RegistryBranch branch)
{
    return branch == RegistryBranch::Wow6432Node ? "Wow6432Node" : "plain";
}

RegistryTypeError::RegistryTypeError(const std::string &key, const std::string &valueName,
                                     const std::string &typeName, const std::string &source)
    : std::runtime_error(typeErrorMessage(key, valueName, typeName, source)), m_key(key),
      m_valueName(valueName)
{}

} // namespace veltrix
