#pragma once

// The list of every picture of the program and of every file the generator writes from them.

#include "Picture.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace picturegen {

struct OutputFile
{
    QString name;
    QByteArray bytes;
};

struct NamedPicture
{
    QString name;
    Picture picture;
};

// Every picture of the program, by the name of the control that holds it.
std::vector<NamedPicture> allPictures();
// What keeps a picture from being written: unused or repeated palette entries.
std::vector<std::string> problems(const std::vector<NamedPicture> &pictures);
// The files of resources/pictures: the BMPs, the cursor, the icon and its PNG.
std::vector<OutputFile> allFiles(const std::vector<NamedPicture> &pictures);

// The program icon at `size` pixels, scaled without smoothing: a whole fraction of the picture
// (every second pixel for 16 out of 32), or each pixel repeated a whole number of times and,
// where that leaves room (48 out of 32), a border of index `clear` around it.
Picture iconAtSize(const Picture &icon, int size, int clear);
// The sizes of the icon theme's PNGs, and of the images in the Windows icon.
const std::vector<int> &themeIconSizes();
const std::vector<int> &windowsIconSizes();
// The Windows icon's image of `size` pixels, index `clear` see-through: iconAtSize() where a
// whole factor or a border fits, else the picture averaged down in full colour.
QImage windowsIconImage(const Picture &icon, int clear, int size);
// The files of resources/icons: the program icon for the desktop's icon theme, veltrix-N.png.
std::vector<OutputFile> themeIconFiles(const std::vector<NamedPicture> &pictures);

} // namespace picturegen
