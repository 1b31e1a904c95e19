// Every picture by the name of its control, the checks of their palettes, and the files made of
// them: the BMPs, the cursor, the icon at each of its sizes and its PNG.

#include "Catalogue.h"
#include "Artwork.h"
#include "FileFormats.h"

#include <stdexcept>

namespace picturegen {

// Draws the pictures, names them, and turns the named list into file contents in memory, without
// writing to disk. In allFiles() a picture's name is both the base of its file name and the key
// that picks its format, so renaming the cursor or the icon would send it down the BMP branch.
// Icon images are scaled with hard pixels where a whole factor or a border fits, and averaged only
// for the Windows icon. Both file lists treat palette index 0 of the icon as see-through.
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

// Gathers the failures of all pictures instead of stopping at the first, so an empty result means
// that none failed. Only std::logic_error is caught here; other exceptions reach the caller.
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
        // Each output pixel copies one pixel of its step x step square: from 32 to 16 the step is
        // 2, and columns 1, 3, 5 and so on up to 31 are read.
        const int step = source / size;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                out.set(x, y, icon.at(x * step + step / 2, y * step + step / 2));
        return out;
    }
    // From 32 pixels, size 48 gives factor 1 and a border of 8, and size 64 gives factor 2 and no
    // border. Only the width is measured, so the icon must be square.
    const int factor = size / source;
    const int border = (size - factor * source) / 2;
    for (int y = 0; y < factor * source; ++y)
        for (int x = 0; x < factor * source; ++x)
            out.set(border + x, border + y, icon.at(x / factor, y / factor));
    return out;
}

const std::vector<int> &themeIconSizes()
{
    // Each size here must suit iconAtSize(), which throws for 24 out of 32; the Windows list can
    // hold 24 because windowsIconImage() averages it.
    static const std::vector<int> sizes{16, 32, 48, 64, 128, 256};
    return sizes;
}

const std::vector<int> &windowsIconSizes()
{
    static const std::vector<int> sizes{16, 24, 32, 48, 64, 256};
    return sizes;
}

QImage windowsIconImage(const Picture &icon, int clear, int size)
{
    const int source = icon.width();
    const auto colour = [&](int x, int y) {
        const int i = icon.at(x, y);
        return i == clear ? qRgba(0, 0, 0, 0) : icon.palette()[std::size_t(i)] | 0xFF000000u;
    };
    QImage image(size, size, QImage::Format_ARGB32);
    if (size >= source || source % size == 0) {
        const Picture scaled = iconAtSize(icon, size, clear);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int i = scaled.at(x, y);
                image.setPixel(x, y,
                               i == clear ? qRgba(0, 0, 0, 0)
                                          : scaled.palette()[std::size_t(i)] | 0xFF000000u);
            }
        return image;
    }
    // No whole factor (24 of 32): each pixel the average of the area it covers, in whole
    // numbers. The picture enlarged `size` times is cut into squares of `source` pixels.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            quint64 alpha = 0, red = 0, green = 0, blue = 0;
            // For 24 out of 32 the enlarged picture is 768 wide, and output column 0 covers u = 0
            // to 31. Dividing by 24 maps the first 24 of these to source column 0 and the other 8
            // to column 1, so they weigh 3 to 1. The highest u, 767, gives column 31, the last
            // one.
            for (int v = y * source; v < (y + 1) * source; ++v)
                for (int u = x * source; u < (x + 1) * source; ++u) {
                    const QRgb c = colour(u / size, v / size);
                    const quint64 a = quint64(qAlpha(c));
                    alpha += a;
                    // Colours are weighted by alpha, so see-through pixels add nothing and the
                    // black stored in them cannot darken the edges. The sum is therefore divided
                    // by alpha, not by the area, which is why alpha 0 is handled first.
                    red += a * quint64(qRed(c));
                    green += a * quint64(qGreen(c));
                    blue += a * quint64(qBlue(c));
                }
            const quint64 area = quint64(source) * quint64(source);
            if (alpha == 0) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            const auto mean = [alpha](quint64 sum) { return int((sum + alpha / 2) / alpha); };
            // Adding half the divisor rounds to the nearest whole number. A pixel half covered by
            // opaque ones has alpha (512 * 255 + 512) / 1024 = 128 and keeps their full colour.
            image.setPixel(x, y, qRgba(mean(red), mean(green), mean(blue),
                                       int((alpha + area / 2) / area)));
        }
    return image;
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
            std::vector<QImage> sizes;
            for (int size : windowsIconSizes())
                sizes.push_back(windowsIconImage(np.picture, 0, size));
            files.push_back({np.name + QLatin1String(".ico"), iconFile(sizes)});
            files.push_back({QStringLiteral("veltrix.png"), pngFile(np.picture, 0)});
        } else {
            // The limit applies to the BMPs alone, and a picture over it ends the whole call, so
            // the caller gets no partial list.
            if (np.picture.palette().size() > 16)
                throw std::logic_error("more than 16 colours in " + np.name.toStdString());
            files.push_back({np.name + QLatin1String(".bmp"), bmp4(np.picture)});
        }
    }
    return files;
}

} // namespace picturegen
