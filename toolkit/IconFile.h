#pragma once

// Reading Windows icon and cursor files (.ico, .cur) without Qt's image plugin.

#include <QByteArrayView>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace toolkit {

// Windows icon and cursor files (.ico, .cur), read by the toolkit itself: Qt reads them through
// an image plugin, whose loading costs the program some 0.3 MB of memory for two small files.
// Pictures stored as PNG or as device-independent bitmaps of 1, 4, 8, 24 or 32 bits a pixel are
// read, as Qt's plugin reads them: a palette picture with its transparency mask, 24 bits opaque,
// 32 bits with their own alpha. Anything else gives no picture.

struct IconEntry
{
    QSize size;      // as the file's directory gives it (0 there means 256)
    QPoint hotSpot;  // of a cursor; (0, 0) for an icon
};

// The pictures the file's directory lists, in the file's order; none when `bytes` is not an
// icon or cursor file.
QList<IconEntry> iconEntries(QByteArrayView bytes);

// Picture `index` of the file, premultiplied ARGB32 (transparent where the mask says so); a null
// image when the index is out of range or the picture is damaged or of a kind not read.
QImage iconPicture(QByteArrayView bytes, qsizetype index);

// The icon in a file of several sizes (a Windows .ico), read from the file each time a picture
// of it is asked for, so that none of its pictures stays in memory: the window system takes
// them once, when a window is made. A size the file does not hold is the next larger picture
// scaled down (the largest if none is larger), as QIcon does; the disabled, active and
// selected looks are QIcon's own. A null icon when the file holds no picture. With `largest`,
// only the pictures whose sides its directory gives as at most that many pixels: the others are
// never decoded.
QIcon iconFromFile(const QString &path, int largest = 0);

// The first picture of a cursor file, with the hot spot the file gives it; nothing when the
// file cannot be read or holds no picture that can.
std::optional<QCursor> cursorFromFile(const QString &path);

} // namespace toolkit
