#include "toolkit/ImageList.h"

#include <QBitmap>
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
    for (int i = 0; i < fit; ++i) {
        const QImage part = rgb.copy(QRect(QPoint(i * m_size.width(), 0), m_size));
        QPixmap pixmap = QPixmap::fromImage(part);
        pixmap.setMask(QBitmap::fromImage(part.createMaskFromColor(maskColour.rgb())));
        m_images.append(pixmap);
    }
    return first;
}

void ImageList::draw(QPainter &painter, int x, int y, int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("The image list has no image " + std::to_string(index));
    painter.drawPixmap(x, y, m_images[index]);
}

} // namespace toolkit
