#pragma once

#include "Picture.h"

#include <QByteArray>

namespace picturegen {

// The file formats are written by hand, byte by byte, so that the output does not depend on
// the image libraries of the machine that runs the generator.

// Uncompressed 4-bit palette BMP (BITMAPINFOHEADER, bottom-up rows); the colour table holds
// exactly the picture's palette (at most 16 entries).
QByteArray bmp4(const Picture &picture);

// Uncompressed 1-bit BMP of a picture with a two-colour palette.
QByteArray bmp1(const Picture &picture);

// Windows cursor: one 32 x 32 monochrome image with AND mask and the given hot spot. The
// picture's palette is {transparent, black, white} by index: 0 shows the screen, 1 black, 2 white.
QByteArray cursorFile(const Picture &picture, int hotX, int hotY);

// Windows icon: one 32 x 32 image of 4 bits with AND mask. Index `transparent` of the
// picture's palette is the see-through colour; the other (at most 16) colours form the table.
QByteArray iconFile(const Picture &picture, int transparent);

// PNG (RGBA, 8 bits a channel) with stored deflate blocks: no compressor involved. Pixels of
// index `transparent` get alpha 0; pass -1 for none.
QByteArray pngFile(const Picture &picture, int transparent);

} // namespace picturegen
