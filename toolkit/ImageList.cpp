#include "toolkit/ImageList.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <stdexcept>
#include <string>

namespace toolkit {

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
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb mask = maskColour.rgb() & RGB_MASK;
    for (int i = 0; i < fit; ++i) {
        // The mask becomes the alpha channel, prepared once here: pixels of the mask colour
        // are fully transparent, all others opaque.
        QImage part = rgb.copy(QRect(QPoint(i * m_size.width(), 0), m_size))
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < part.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                line[x] = (line[x] & RGB_MASK) == mask ? 0u : (line[x] | 0xFF000000u);
        }
        m_images.append(part);
    }
    return first;
}

void ImageList::draw(QPainter &painter, int x, int y, int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("The image list has no image " + std::to_string(index));
    painter.drawImage(x, y, m_images[index]);
}

} // namespace toolkit
