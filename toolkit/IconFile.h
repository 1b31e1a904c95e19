#pragma once

#include <QIcon>
#include <QString>

namespace toolkit {

// The icon in a file of several sizes (a Windows .ico), read from the file each time a picture
// of it is asked for, so that none of its pictures stays in memory: the window system takes
// them once, when a window is made. A size the file does not hold is the next larger picture
// scaled down (the largest if none is larger), as QIcon does; the disabled, active and
// selected looks are QIcon's own. A null icon when the file holds no picture.
QIcon iconFromFile(const QString &path);

} // namespace toolkit
