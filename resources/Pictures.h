#pragma once

#include <QString>

namespace veltrix {

// Where the program finds its pictures, cursor and icon: Qt resources embedded by the
// veltrix_resources library.

// ":/pictures/<holder>.bmp", the picture of the control named `holder` ("ImgLeft",
// "BitBtnOpen", "SpdBtnMisnL", ...): an uncompressed 4-bit palette BMP.
QString picturePath(const QString &holder);

// The hand cursor MS_HAND: a 32 x 32 Windows cursor file; its hot spot is (0, 0). Qt reads it
// through its ico image plugin (as an ARGB image, without the hot spot).
QString handCursorPath();

// The program icon MAINICON: a 32 x 32 Windows icon of 16 colours.
QString programIconPath();

// The same icon as PNG, for a desktop entry.
QString programIconPngPath();

} // namespace veltrix
