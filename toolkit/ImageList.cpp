// The ImageList: cutting a bitmap into images, their masks made once, and drawing them.

#include "toolkit/ImageList.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace toolkit {

namespace {

// A palette picture with a see-through entry takes Qt's slowest way: every pixel looked up and
// blended on its own, and from 96 device rows on, split over Qt's thread pool and waited for
// (the intro's moving frames took twice a plain widget's CPU, a third of it handing over). So
// it is drawn in bands of a few rows, each looked up once into a small premultiplied image,
// which Qt blends in bulk on the painting thread; only the part that can show is looked up.
constexpr int kBandDeviceRows = 32;

bool isWhole(qreal v)
{
    return std::abs(v - std::round(v)) < 1e-9;
}

// Draws the part `seen` of the picture (outside it, every pixel is see-through). Bands and
// the part's edges fall on whole device rows and columns, where a part drawn on its own shows
// the pixels one draw of the whole would; at a scale that meets whole rows too seldom (1.1),
// the picture is drawn in one go.
void drawInBands(QPainter &painter, int x, int y, const QImage &picture, const QRect &seen)
{
    const QTransform device = painter.deviceTransform();
    const qreal scaleX = std::abs(device.m11());
    const qreal scaleY = std::abs(device.m22());
    int rows = device.type() <= QTransform::TxScale ? int(kBandDeviceRows / scaleY) : 0;
    while (rows > 0 && !isWhole(rows * scaleY))
        --rows;
    if (rows == 0) {
        painter.drawImage(x, y, picture);
        return;
    }
    const QRectF shown =
        painter.worldTransform().inverted().mapRect(QRectF(painter.window())).translated(-x, -y);
    QRect part = seen & shown.toAlignedRect();
    if (part.isEmpty())
        return;
    while (!isWhole(part.left() * scaleX))
        part.setLeft(part.left() - 1);
    while (!isWhole(part.top() * scaleY))
        part.setTop(part.top() - 1);
    while (part.right() + 1 < picture.width() && !isWhole((part.right() + 1) * scaleX))
        part.setRight(part.right() + 1);
    while (part.bottom() + 1 < picture.height() && !isWhole((part.bottom() + 1) * scaleY))
        part.setBottom(part.bottom() + 1);
    QList<QRgb> table = picture.colorTable();
    table.resize(256, 0u);
    for (QRgb &entry : table)
        entry = qPremultiply(entry);
    const QRgb *lookup = table.constData();
    QImage band(part.width(), std::min(rows, part.height()), QImage::Format_ARGB32_Premultiplied);
    for (int top = part.top(); top <= part.bottom(); top += rows) {
        const int height = std::min(rows, part.bottom() + 1 - top);
        for (int row = 0; row < height; ++row) {
            const uchar *from = picture.constScanLine(top + row) + part.left();
            auto *to = reinterpret_cast<QRgb *>(band.scanLine(row));
            for (int i = 0; i < part.width(); ++i)
                to[i] = lookup[from[i]];
        }
        painter.drawImage(QPoint(x + part.left(), y + top), band,
                          QRect(0, 0, part.width(), height));
    }
}

} // namespace

ImageList::ImageList(QObject *parent, const QString &name) : QObject(parent)
{
    setObjectName(name);
}

void ImageList::setImageSize(const QSize &size)
{
    if (size == m_size)
        return;
    m_size = size;
    m_images.clear();
}

int ImageList::addMasked(const QImage &bitmap, const QColor &maskColour)
{
    const int fit = m_size.isEmpty() ? 0 : bitmap.width() / m_size.width();
    if (fit < 1 || bitmap.height() < m_size.height())
        throw std::invalid_argument("A bitmap of " + std::to_string(bitmap.width()) + " x " +
                                    std::to_string(bitmap.height()) +
                                    " holds no image of the image list's size");
    const int first = count();
    const QImage rgb = bitmap.format() == QImage::Format_Indexed8
                           ? QImage()
                           : bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb mask = maskColour.rgb() & RGB_MASK;
    for (int i = 0; i < fit; ++i) {
        const QRect cut(QPoint(i * m_size.width(), 0), m_size);
        QImage image = cut == bitmap.rect() ? bitmap : bitmap.copy(cut);
        if (image.format() == QImage::Format_Indexed8) {
            // A palette picture keeps its pixels: the mask colour becomes a transparent entry
            // of its own colour table, and the image is drawn in one go.
            QList<QRgb> table = image.colorTable();
            for (QRgb &entry : table)
                entry = (entry & RGB_MASK) == mask ? 0u : (entry | 0xFF000000u);
            // A new colour table would copy the pixels of an image that shares them; a
            // read-only image over the same pixels takes one of its own instead, and `pixels`
            // keeps them alive (anyone changing the bitmap later gets a copy of their own).
            const QImage pixels = image;
            image = QImage(pixels.constBits(), pixels.width(), pixels.height(),
                           pixels.bytesPerLine(), QImage::Format_Indexed8);
            image.setColorTable(table);
            // The part with anything to show: the halves of the title are a third see-through.
            bool shows[256] = {};
            for (qsizetype c = 0; c < table.size() && c < 256; ++c)
                shows[c] = qAlpha(table[c]) != 0;
            int left = image.width(), right = -1, top = image.height(), bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                const uchar *line = image.constScanLine(y);
                int from = 0;
                while (from < image.width() && !shows[line[from]])
                    ++from;
                if (from == image.width())
                    continue;
                int last = image.width() - 1;
                while (!shows[line[last]])
                    --last;
                left = std::min(left, from);
                right = std::max(right, last);
                top = std::min(top, y);
                bottom = y;
            }
            m_images.append({image, {}, pixels, QRect(QPoint(left, top), QPoint(right, bottom))});
            continue;
        }
        const QImage part = rgb.copy(cut);
        // The mask becomes rectangles, prepared once here: each row's runs of pixels that are
        // not of the mask colour, rows with the same runs joined. Drawing them as they are
        // keeps the pixels as they are: no converted copy, no clip to rasterise.
        QList<QRect> shown;
        QList<QRect> open; // the runs of the rows just above, still growing
        for (int y = 0; y <= part.height(); ++y) {
            QList<QRect> runs;
            const auto *line =
                y < part.height() ? reinterpret_cast<const QRgb *>(part.constScanLine(y)) : nullptr;
            for (int x = 0; line && x < part.width();) {
                if ((line[x] & RGB_MASK) == mask) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < part.width() && (line[x] & RGB_MASK) != mask)
                    ++x;
                runs.append(QRect(start, y, x - start, 1));
            }
            const bool same = runs.size() == open.size() &&
                              std::equal(runs.begin(), runs.end(), open.begin(),
                                         [](const QRect &a, const QRect &b) {
                                             return a.left() == b.left() && a.right() == b.right();
                                         });
            if (same) {
                for (QRect &r : open)
                    r.setBottom(y);
                continue;
            }
            shown.append(open);
            open = runs;
        }
        m_images.append({image, shown, {}, {}});
    }
    return first;
}

void ImageList::draw(QPainter &painter, int x, int y, int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("The image list has no image " + std::to_string(index));
    const Masked &masked = m_images[index];
    if (masked.image.format() == QImage::Format_Indexed8) {
        drawInBands(painter, x, y, masked.image, masked.seen);
        return;
    }
    for (const QRect &r : masked.shown)
        painter.drawImage(QPoint(x + r.x(), y + r.y()), masked.image, r);
}

} // namespace toolkit
