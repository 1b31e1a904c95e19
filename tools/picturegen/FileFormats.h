#pragma once

// Writing the pictures' files by hand: 4-bit and 1-bit BMP, Windows cursor and icon, and PNG.

#include "Picture.h"

#include <QByteArray>
#include <QImage>

#include <vector>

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

// Windows icon: one image for each of `images`, in the order given, each square, 16 to 256
// pixels: 32 bits a pixel with alpha (and the AND mask of the fully clear pixels), the one of
// 256 pixels stored as PNG, as Windows keeps its large icons.
QByteArray iconFile(const std::vector<QImage> &images);

// PNG (RGBA, 8 bits a channel) with stored deflate blocks: no compressor involved. Pixels of
// index `transparent` get alpha 0; pass -1 for none.
QByteArray pngFile(const Picture &picture, int transparent);

// PNG (RGBA, 8 bits a channel) of an image, compressed: fixed-code deflate that repeats the
// pixel before and the row above.
QByteArray pngFile(const QImage &image);

// PNG with the picture's own colour table, 8 bits a pixel, stored deflate blocks: a quarter of
// the RGBA file, for the large icons. Index `transparent` is see-through.
QByteArray pngIndexedFile(const Picture &picture, int transparent);

} // namespace picturegen
