#pragma once

// The game's key as a Wine registry file (system.reg) holds it, for the tests of the registry
// readers: its name, the value asked for, the file's first lines and the key's section line.

#include <QByteArray>

#include <string>

namespace registrytext {

inline const std::string kKey = "\\Software\\Morvane Entertainment Company LLC\\Halvorn\\v1.0";
inline const std::string kValue = "Install Path";

inline const QByteArray kHeader =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
// The key's section, outside Wow6432Node, with its time stamps.
inline const QByteArray kKeyLine =
    R"([Software\\Morvane Entertainment Company LLC\\Halvorn\\v1.0] 1700000000)"
    "\n#time=1da0c3b1e2f4a10\n";

} // namespace registrytext
