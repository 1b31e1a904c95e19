#include "Catalogue.h"
#include "Artwork.h"
#include "FileFormats.h"

#include <stdexcept>

namespace picturegen {

std::vector<NamedPicture> allPictures()
{
    std::vector<NamedPicture> list;
    auto add = [&](const char *name, Picture picture) {
        list.push_back({QString::fromLatin1(name), std::move(picture)});
    };
    TitleHalves title = titleHalves();
    add("ImgLeft", std::move(title.left));
    add("ImgRight", std::move(title.right));
    add("ImgMGold", medalPicture(Metal::Gold));
    add("ImgMSilver", medalPicture(Metal::Silver));
    add("ImgMBronze", medalPicture(Metal::Bronze));
    add("ImgCheck", tickPicture());
    add("ImgAwards", buttonPicture("AWARDS", false, false));
    add("ImgCodes", buttonPicture("CODES", false, false));
    add("BitBtnOpen", buttonPicture("OPEN", true, false));
    add("BitBtnSave", buttonPicture("SAVE", false, false));
    add("BitBtnSaveAs", buttonPicture("SAVE AS", false, false));
    add("BitBtnQuit", buttonPicture("QUIT", false, true));
    add("SpdBtnMisnL", arrowPicture(false));
    add("SpdBtnMisnR", arrowPicture(true));
    add("SpdBtnCorner", cornerEmblem());
    for (const char *holder :
         {"ImgBShieldA", "ImgBClusterS", "ImgBMissileS", "ImgBTorpedoS", "ImgBBombA",
          "ImgBMissileA", "ImgBTorpedoA", "ImgBLaserA", "ImgBTie", "ImgBFalcon"})
        add(holder, upgradePicture(holder));
    add("ImgIGold", insigniaPicture(Metal::Gold));
    add("ImgISilver", insigniaPicture(Metal::Silver));
    add("ImgIBronze", insigniaPicture(Metal::Bronze));
    add("MS_HAND", handCursor());
    add("MAINICON", helmetIcon());
    return list;
}

std::vector<std::string> problems(const std::vector<NamedPicture> &pictures)
{
    std::vector<std::string> found;
    for (const NamedPicture &np : pictures) {
        try {
            np.picture.requireAllColoursUsed(np.name.toStdString());
        } catch (const std::logic_error &e) {
            found.push_back(e.what());
        }
    }
    return found;
}

Picture iconAtSize(const Picture &icon, int size, int clear)
{
    // Pixel art is never smoothed: only whole factors, and a clear border where none fits.
    const int source = icon.width();
    Picture out(size, size, icon.palette(), clear);
    if (size < source) {
        if (source % size != 0)
            throw std::logic_error("an icon shrinks by whole factors only");
        const int step = source / size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                out.set(x, y, icon.at(x * step + step / 2, y * step + step / 2));
        return out;
    }
    const int factor = size / source;
    const int border = (size - factor * source) / 2;
    for (int y = 0; y < factor * source; ++y)
        for (int x = 0; x < factor * source; ++x)
            out.set(border + x, border + y, icon.at(x / factor, y / factor));
    return out;
}

const std::vector<int> &themeIconSizes()
{
    static const std::vector<int> sizes{16, 32, 48, 64, 128, 256};
    return sizes;
}

const std::vector<int> &windowsIconSizes()
{
    static const std::vector<int> sizes{16, 32, 48, 256};
    return sizes;
}

std::vector<OutputFile> themeIconFiles(const std::vector<NamedPicture> &pictures)
{
    std::vector<OutputFile> files;
    for (const NamedPicture &np : pictures) {
        if (np.name != QLatin1String("MAINICON"))
            continue;
        for (int size : themeIconSizes())
            files.push_back({QStringLiteral("veltrix-%1.png").arg(size),
                             pngIndexedFile(iconAtSize(np.picture, size, 0), 0)});
    }
    return files;
}

std::vector<OutputFile> allFiles(const std::vector<NamedPicture> &pictures)
{
    std::vector<OutputFile> files;
    for (const NamedPicture &np : pictures) {
        if (np.name == QLatin1String("MS_HAND")) {
            files.push_back({np.name + QLatin1String(".cur"), cursorFile(np.picture, 0, 0)});
        } else if (np.name == QLatin1String("MAINICON")) {
            std::vector<Picture> sizes;
            for (int size : windowsIconSizes())
                sizes.push_back(iconAtSize(np.picture, size, 0));
            files.push_back({np.name + QLatin1String(".ico"), iconFile(sizes, 0)});
            files.push_back({QStringLiteral("veltrix.png"), pngFile(np.picture, 0)});
        } else {
            if (np.picture.palette().size() > 16)
                throw std::logic_error("more than 16 colours in " + np.name.toStdString());
            files.push_back({np.name + QLatin1String(".bmp"), bmp4(np.picture)});
        }
    }
    return files;
}

} // namespace picturegen
