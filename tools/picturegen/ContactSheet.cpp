// The contact sheet: every picture enlarged and labelled, beside mock-ups of how the window
// shows them.

#include "ContactSheet.h"
#include "Artwork.h"
#include "BitmapFont.h"
#include "Raster.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace picturegen {

namespace {

// Builds one large image for checking the pictures by eye, both singly and in mock-ups of buttons,
// title and grid. contactSheet() fills a Sheet in reading order; the helpers look pictures up in
// it by name and return images at their real size, which are placed in rows from left to right.
// Positions stay in unenlarged pixels until render() multiplies them by the zoom and adds the
// labels. The drawing helpers work directly on a QImage, and later calls paint over earlier ones.
constexpr int zoom = 3;
const QRgb face = qRgb(192, 192, 192);
const QRgb shadow = qRgb(128, 128, 128);
const QRgb highlight = qRgb(255, 255, 255);
const QRgb light = qRgb(223, 223, 223);

class Sheet
{
public:
    // The map points into the caller's list and copies no picture, so that list must outlive the
    // sheet and must not change meanwhile. Of two pictures with the same name the first is kept.
    explicit Sheet(const std::vector<NamedPicture> &pictures)
    {
        for (const NamedPicture &np : pictures)
            m_pictures.emplace(np.name.toStdString(), &np.picture);
    }

    const Picture &picture(const std::string &name) const
    {
        const auto it = m_pictures.find(name);
        if (it == m_pictures.end())
            throw std::logic_error("no picture " + name);
        return *it->second;
    }

    // One labelled item at 1:1 size; the sheet enlarges everything at the end.
    void place(const QImage &image, const std::string &label)
    {
        const int labelHeight = 10;
        // An image that would pass the right limit starts a new row, unless it is already first in
        // its row: one wider than the limit would fit no better further down.
        if (m_x + image.width() > maxWidth && m_x > margin)
            newRow();
        m_items.push_back({image, label, m_x, m_y + labelHeight});
        // The next item starts after the wider of image and label, so a long label under a narrow
        // picture does not run into its neighbour. The row height grows with the tallest item, and
        // newRow() steps down by it.
        m_x += std::max(image.width(), BitmapFont::small().textWidth(label)) + margin;
        m_rowHeight = std::max(m_rowHeight, image.height() + labelHeight);
    }

    void newRow()
    {
        m_y += m_rowHeight + margin;
        m_x = margin;
        m_rowHeight = 0;
    }

    QImage render() const
    {
        int w = 0, h = 0;
        for (const Item &it : m_items) {
            w = std::max(w, it.x + it.image.width());
            h = std::max(h, it.y + it.image.height());
        }
        QImage big((w + margin) * zoom, (h + margin) * zoom, QImage::Format_RGB32);
        big.fill(qRgb(48, 48, 56));
        for (const Item &it : m_items)
            for (int y = 0; y < it.image.height() * zoom; ++y)
                for (int x = 0; x < it.image.width() * zoom; ++x)
                    big.setPixel(it.x * zoom + x, it.y * zoom + y,
                                 it.image.pixel(x / zoom, y / zoom));
        // Labels at sheet resolution so they stay small.
        for (const Item &it : m_items) {
            // Text at scale 2 on a sheet enlarged 3 times takes about two thirds of the width that
            // place() reserved for it. The label starts 9 unenlarged pixels above its image,
            // inside the 10 kept free there.
            const Mask text = BitmapFont::small().render(big.width(), big.height(), it.x * zoom,
                                                         (it.y - 9) * zoom, it.label, 2);
            for (int y = 0; y < big.height(); ++y)
                for (int x = 0; x < big.width(); ++x)
                    if (text.at(x, y))
                        big.setPixel(x, y, qRgb(255, 255, 160));
        }
        return big;
    }

private:
    struct Item
    {
        QImage image;
        std::string label;
        int x, y;
    };
    static constexpr int margin = 8;
    static constexpr int maxWidth = 640;
    std::map<std::string, const Picture *> m_pictures;
    std::vector<Item> m_items;
    int m_x = margin;
    int m_y = margin;
    int m_rowHeight = 0;
};

// The part outside the image is cut off, and a width or height of 0 or less fills nothing, so
// callers may pass computed rectangles unchecked.
void fillRect(QImage &img, int x, int y, int w, int h, QRgb colour)
{
    for (int j = std::max(y, 0); j < std::min(y + h, img.height()); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, img.width()); ++i)
            img.setPixel(i, j, colour);
}

void fillMask(QImage &img, const Mask &m, QRgb colour)
{
    for (int y = 0; y < std::min(m.height(), img.height()); ++y)
        for (int x = 0; x < std::min(m.width(), img.width()); ++x)
            if (m.at(x, y))
                img.setPixel(x, y, colour);
}

// The small font has capitals and digits only, so control names must be raised before they serve
// as labels.
std::string upper(const QString &s)
{
    return s.toUpper().toStdString();
}

// The picture drawn with its pixels of `transparent` left out (-1: all opaque).
void drawPicture(QImage &target, const Picture &pic, int x0, int y0, int transparent)
{
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            const int i = pic.at(x, y);
            if (i == transparent)
                continue;
            const int tx = x0 + x, ty = y0 + y;
            if (tx >= 0 && ty >= 0 && tx < target.width() && ty < target.height())
                target.setPixel(tx, ty, pic.palette()[std::size_t(i)]);
        }
}

// The greyed look of a disabled button's picture: the dark pixels embossed.
void drawGreyed(QImage &target, const Picture &pic, int x0, int y0)
{
    // The bottom-left pixel names the see-through colour, as it does for the buttons drawn
    // normally, and that colour is left out even if it is dark. Black strokes have grey value 0
    // and count as dark; their white engraving has 255 and is dropped.
    auto dark = [&](int x, int y) {
        const QRgb c = pic.palette()[std::size_t(pic.at(x, y))];
        return qGray(c) < 96 && pic.at(x, y) != pic.at(0, pic.height() - 1);
    };
    // The highlight goes down first, one pixel right and below, so that the shadow of the second
    // pass covers it where they overlap. Nothing is clipped here: the target needs room for the
    // picture and that extra pixel.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                if (dark(x, y)) {
                    const int off = pass == 0 ? 1 : 0;
                    target.setPixel(x0 + x + off, y0 + y + off, pass == 0 ? highlight : shadow);
                }
}

void drawButtonEdge(QImage &img, int x, int y, int w, int h)
{
    // The order and the shortened lengths settle the corners: the white lines stop one pixel early
    // and leave the ends to the black ones, and the inner light lines stop before the shadow in
    // the same way.
    fillRect(img, x, y, w, h, face);
    fillRect(img, x, y, w - 1, 1, highlight);
    fillRect(img, x, y, 1, h - 1, highlight);
    fillRect(img, x, y + h - 1, w, 1, qRgb(0, 0, 0));
    fillRect(img, x + w - 1, y, 1, h, qRgb(0, 0, 0));
    fillRect(img, x + 1, y + 1, w - 3, 1, light);
    fillRect(img, x + 1, y + 1, 1, h - 3, light);
    fillRect(img, x + 1, y + h - 2, w - 2, 1, shadow);
    fillRect(img, x + w - 2, y + 1, 1, h - 2, shadow);
}

QImage buttonBar(const Sheet &s, const char *credits, bool disabled)
{
    QImage img(292, 33, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    // The order must match form::pushButtons, since one index picks both the place and the
    // picture. The fourth place takes whichever picture the caller names.
    const char *names[] = {"BitBtnOpen", "BitBtnSave", "BitBtnSaveAs", credits, "BitBtnQuit"};
    for (int i = 0; i < 5; ++i) {
        const form::Rect b = form::pushButtons[i];
        drawButtonEdge(img, b.x, b.y, b.w, b.h);
        const Picture &pic = s.picture(names[i]);
        const int gx = b.x + (b.w - pic.width()) / 2, gy = b.y + (b.h - pic.height()) / 2;
        const bool grey = disabled && (i == 1 || i == 2); // Save and Save As
        if (grey)
            drawGreyed(img, pic, gx, gy);
        else
            drawPicture(img, pic, gx, gy, pic.at(0, pic.height() - 1));
    }
    return img;
}

QImage titleComposite(const Sheet &s, int leftX, int rightX)
{
    QImage img(form::titleWidth, form::titleHeight, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255)); // anything left uncovered shows
    // The window fills black between the halves as they slide apart.
    const int gapX = leftX + form::titleGapFromLeftX;
    // The gap is filled before the halves are drawn, so they lie over its edges and their blue
    // pixels let the black show through.
    fillRect(img, gapX, 0, rightX + form::titleGapToRightX - gapX, form::titleHeight,
             qRgb(0, 0, 0));
    const Picture &l = s.picture("ImgLeft");
    const Picture &r = s.picture("ImgRight");
    drawPicture(img, l, leftX, 0, l.indexOf(qRgb(0, 0, 255)));
    drawPicture(img, r, rightX, 0, r.indexOf(qRgb(0, 0, 255)));
    return img;
}

QImage tinted(const Picture &pic, QRgb tint)
{
    QImage img = pic.toImage();
    // XOR flips the tint's bits in each pixel: with (0, 0, 128), white becomes (255, 255, 127) and
    // black becomes the tint itself. It also cancels two opaque alphas to 0, so alpha is set
    // again.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, (img.pixel(x, y) ^ tint) | 0xFF000000u);
    return img;
}

QImage cornerMock(const Sheet &s)
{
    // The button at (2, 2) of the mock, with the web circle over it where the panel has it.
    const form::Rect button = form::cornerButton, web = form::webCircle;
    const int x0 = 2 - button.x, y0 = 2 - button.y; // panel to mock
    QImage img(button.w + 3, button.h + 3, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    drawButtonEdge(img, 2, 2, button.w, button.h);
    const Picture &pic = s.picture("SpdBtnCorner");
    drawGreyed(img, pic, 2 + CornerPlacement::emblemX, 2 + CornerPlacement::emblemY);
    // For a circle 13 pixels wide the centre lies 6.5 from its left edge and the radius is 6, half
    // a pixel inside the rectangle. It is drawn last, to lie over the emblem.
    fillMask(img,
             ellipseMask(img.width(), img.height(), Affine(), x0 + web.x + web.w / 2.0,
                         y0 + web.y + web.h / 2.0, web.w / 2.0 - 0.5, web.h / 2.0 - 0.5, true),
             shadow);
    return img;
}

// The ground is teal, with 4 pixels to spare on each side, so see-through pixels stand out from
// the picture's black and white.
QImage onGrey(const Picture &pic, int transparent)
{
    QImage img(pic.width() + 8, pic.height() + 8, QImage::Format_RGB32);
    img.fill(qRgb(0, 128, 128));
    drawPicture(img, pic, 4, 4, transparent);
    return img;
}

QImage awardGrid(const Sheet &s)
{
    const form::Grid g = form::awardGrid;
    QImage img(g.place.w, g.place.h, QImage::Format_RGB32);
    img.fill(qRgb(128, 0, 0));
    const char *medals[] = {"ImgMBronze", "ImgMSilver", "ImgMGold", nullptr};
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            // Each row starts two steps further on: row 0 runs bronze, silver, gold, empty, and
            // row 1 gold, empty, bronze, silver. Cells lie one pixel apart, so the dark red ground
            // remains as the grid lines.
            const int v = (c + r * 2) % 4;
            const int x = c * (g.cellWidth + 1), y = r * (g.cellHeight + 1);
            fillRect(img, x, y, g.cellWidth, g.cellHeight, qRgb(0, 0, 0));
            if (medals[v])
                drawPicture(img, s.picture(medals[v]), x, y, -1);
        }
    return img;
}

} // namespace

QImage contactSheet(const std::vector<NamedPicture> &pictures)
{
    Sheet s(pictures);
    s.place(titleComposite(s, 0, form::titleRightX), "TITLE AS SHOWN");
    s.newRow();
    // The halves move apart by the same step, so the left one starts at a negative x and
    // drawPicture() cuts off what leaves the image.
    s.place(titleComposite(s, -form::titleSlideStep, form::titleRightX + form::titleSlideStep),
            "OPENING 1");
    s.newRow();
    s.place(s.picture("ImgLeft").toImage(), "IMGLEFT");
    s.place(s.picture("ImgRight").toImage(), "IMGRIGHT");
    s.newRow();
    s.place(buttonBar(s, "ImgCodes", false), "BUTTON BAR");
    s.newRow();
    s.place(buttonBar(s, "ImgAwards", true), "BUTTON BAR - SAVE DISABLED");
    s.newRow();
    for (const char *name :
         {"BitBtnOpen", "BitBtnSave", "BitBtnSaveAs", "ImgAwards", "ImgCodes", "BitBtnQuit"})
        s.place(s.picture(name).toImage(), upper(QString::fromLatin1(name)));
    s.newRow();
    for (const char *name :
         {"SpdBtnMisnL", "SpdBtnMisnR", "ImgMGold", "ImgMSilver", "ImgMBronze", "ImgCheck"})
        s.place(s.picture(name).toImage(), upper(QString::fromLatin1(name)));
    s.place(awardGrid(s), "AWARD GRID");
    s.newRow();
    // The labels drop their first four letters, so ImgBShieldA reads SHIELDA.
    for (const char *name :
         {"ImgBShieldA", "ImgBClusterS", "ImgBMissileS", "ImgBTorpedoS", "ImgBBombA",
          "ImgBMissileA", "ImgBTorpedoA", "ImgBLaserA", "ImgBTie", "ImgBFalcon"})
        s.place(s.picture(name).toImage(), upper(QString::fromLatin1(name)).substr(4));
    s.newRow();
    for (const char *name :
         {"ImgBShieldA", "ImgBClusterS", "ImgBMissileS", "ImgBTorpedoS", "ImgBBombA",
          "ImgBMissileA", "ImgBTorpedoA", "ImgBLaserA", "ImgBTie", "ImgBFalcon"})
        s.place(tinted(s.picture(name), qRgb(0, 0, 128)), "TINTED");
    s.newRow();
    for (const char *name : {"ImgIGold", "ImgISilver", "ImgIBronze"})
        s.place(s.picture(name).toImage(), upper(QString::fromLatin1(name)));
    s.newRow();
    for (const char *name : {"ImgIGold", "ImgISilver", "ImgIBronze"})
        s.place(tinted(s.picture(name), qRgb(0, 128, 128)), "TINTED");
    s.newRow();
    s.place(s.picture("SpdBtnCorner").toImage(), "SPDBTNCORNER");
    s.place(cornerMock(s), "ON THE BUTTON");
    s.place(onGrey(s.picture("MS_HAND"), 0), "MS_HAND");
    s.place(onGrey(s.picture("MAINICON"), 0), "MAINICON");
    return s.render();
}

} // namespace picturegen
