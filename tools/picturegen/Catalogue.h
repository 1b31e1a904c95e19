#pragma once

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

} // namespace picturegen
