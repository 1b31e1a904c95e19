#pragma once

// The registry file reader that decodes every line, which the tests hold the real reader to.

#include "platform/WineRegistryFile.h"

namespace veltrix::reference {

// What searchWineRegistry() gave when it decoded every line: REG_EXPAND_SZ values as stored.
[[nodiscard]] WineRegistrySearch searchWineRegistry(const std::string &file, const std::string &key,
                                                    const std::string &valueName);

} // namespace veltrix::reference
