#pragma once

// Where the documents that the help refers to lie, for the help to name them by a path that
// can be opened.

#include <QString>

namespace cli {

// The document `name` (as in docs/ of the sources): the installed copy, which lies beside the
// program as the install rules lay it out (share/doc/veltrix; the build folder holds a copy
// the same way), else the one in docs beside the program (the Windows release), else
// "docs/<name>".
[[nodiscard]] QString documentPath(const QString &name);

} // namespace cli
