#pragma once

// The embedded pictures, cursor and icon: where the program finds each of them.

#include <QString>

namespace veltrix {

// Where the program finds its pictures, cursor and icon: Qt resources embedded by the
// veltrix_resources library.

// ":/pictures/<holder>.bmp", the picture of the control named `holder` ("ImgLeft",
// "BitBtnOpen", "SpdBtnMisnL", ...): an uncompressed 4-bit palette BMP.
QString picturePath(const QString &holder);

// The hand cursor MS_HAND: a 32 x 32 Windows cursor file of two colours; its hot spot is (0, 0).
QString handCursorPath();

// The program icon MAINICON: a Windows icon of 16, 24, 32, 48, 64 and 256 pixels square, 32 bits
// a pixel with alpha (the largest as PNG).
QString programIconPath();

// The same icon as PNG, for a desktop entry.
QString programIconPngPath();

// Hands the memory that holds the embedded files back to the system, once the program has read
// what it needs of them (they make up most of its read-only data, some 160 KB). They stay
// readable as before: a later read takes them from the program's file again. Only on Linux,
// where the pages are those of the program's file mapping; elsewhere it does nothing.
void releaseEmbeddedFiles();

} // namespace veltrix
