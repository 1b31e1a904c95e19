#include "ContactSheet.h"
#include "Artwork.h"
#include "BitmapFont.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace picturegen {

namespace {

constexpr int zoom = 3;
const QRgb face = qRgb(192, 192, 192);
const QRgb shadow = qRgb(128, 128, 128);
const QRgb highlight = qRgb(255, 255, 255);
const QRgb light = qRgb(223, 223, 223);

class Sheet
{
public:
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
        if (m_x + image.width() > maxWidth && m_x > margin)
            newRow();
        m_items.push_back({image, label, m_x, m_y + labelHeight});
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
        QImage small(w + margin, h + margin, QImage::Format_RGB32);
        small.fill(qRgb(48, 48, 56));
        QPainter p(&small);
        for (const Item &it : m_items)
            p.drawImage(it.x, it.y, it.image);
        p.end();
        QImage big = small.scaled(small.width() * zoom, small.height() * zoom,
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Labels at sheet resolution so they stay small.
        for (const Item &it : m_items) {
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
    auto dark = [&](int x, int y) {
        const QRgb c = pic.palette()[std::size_t(pic.at(x, y))];
        return qGray(c) < 96 && pic.at(x, y) != pic.at(0, pic.height() - 1);
    };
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
    QPainter p(&img);
    p.fillRect(x, y, w, h, QColor(face));
    p.setPen(QColor(highlight));
    p.drawLine(x, y, x + w - 2, y);
    p.drawLine(x, y, x, y + h - 2);
    p.setPen(QColor(qRgb(0, 0, 0)));
    p.drawLine(x, y + h - 1, x + w - 1, y + h - 1);
    p.drawLine(x + w - 1, y, x + w - 1, y + h - 1);
    p.setPen(QColor(light));
    p.drawLine(x + 1, y + 1, x + w - 3, y + 1);
    p.drawLine(x + 1, y + 1, x + 1, y + h - 3);
    p.setPen(QColor(shadow));
    p.drawLine(x + 1, y + h - 2, x + w - 2, y + h - 2);
    p.drawLine(x + w - 2, y + 1, x + w - 2, y + h - 2);
}

QImage buttonBar(const Sheet &s, const char *credits, bool disabled)
{
    QImage img(292, 33, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    struct B
    {
        int x, w;
        const char *name;
    };
    const B buttons[] = {{2, 58, "BitBtnOpen"},
                         {60, 57, "BitBtnSave"},
                         {117, 58, "BitBtnSaveAs"},
                         {175, 58, credits},
                         {233, 57, "BitBtnQuit"}};
    for (const B &b : buttons) {
        drawButtonEdge(img, b.x, 2, b.w, 29);
        const Picture &pic = s.picture(b.name);
        const int gx = b.x + (b.w - pic.width()) / 2, gy = 2 + (29 - pic.height()) / 2;
        const bool grey = disabled && (b.x == 60 || b.x == 117);
        if (grey)
            drawGreyed(img, pic, gx, gy);
        else
            drawPicture(img, pic, gx, gy, pic.at(0, pic.height() - 1));
    }
    return img;
}

QImage titleComposite(const Sheet &s, int leftX, int rightX)
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255)); // anything left uncovered shows
    QPainter p(&img);
    p.fillRect(QRect(QPoint(leftX + 110, 0), QPoint(rightX + 90 - 1, 299)), Qt::black);
    p.end();
    const Picture &l = s.picture("ImgLeft");
    const Picture &r = s.picture("ImgRight");
    drawPicture(img, l, leftX, 0, l.indexOf(qRgb(0, 0, 255)));
    drawPicture(img, r, rightX, 0, r.indexOf(qRgb(0, 0, 255)));
    return img;
}

QImage tinted(const Picture &pic, QRgb tint)
{
    QImage img = pic.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, (img.pixel(x, y) ^ tint) | 0xFF000000u);
    return img;
}

QImage cornerMock(const Sheet &s)
{
    QImage img(104, 99, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    drawButtonEdge(img, 2, 2, 101, 96);
    const Picture &pic = s.picture("SpdBtnCorner");
    drawGreyed(img, pic, 2 + CornerPlacement::emblemX, 2 + CornerPlacement::emblemY);
    QPainter p(&img);
    p.setPen(QColor(shadow));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(338 - 292, 61, 12, 12));
    return img;
}

QImage onGrey(const Picture &pic, int transparent)
{
    QImage img(pic.width() + 8, pic.height() + 8, QImage::Format_RGB32);
    img.fill(qRgb(0, 128, 128));
    drawPicture(img, pic, 4, 4, transparent);
    return img;
}

QImage awardGrid(const Sheet &s)
{
    QImage img(199, 155, QImage::Format_RGB32);
    img.fill(qRgb(128, 0, 0));
    const char *medals[] = {"ImgMBronze", "ImgMSilver", "ImgMGold", nullptr};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            const int v = (c + r * 2) % 4;
            QPainter p(&img);
            p.fillRect(c * 40, r * 39, 39, 38, Qt::black);
            p.end();
            if (medals[v])
                drawPicture(img, s.picture(medals[v]), c * 40, r * 39, -1);
        }
    return img;
}

} // namespace

QImage contactSheet(const std::vector<NamedPicture> &pictures)
{
    Sheet s(pictures);
    s.place(titleComposite(s, 0, 111), "TITLE AS SHOWN");
    s.newRow();
    s.place(titleComposite(s, -77, 188), "OPENING 1");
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
