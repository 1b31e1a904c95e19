#pragma once

// The ImageList: images of one size cut from a bitmap, each drawn through its mask.

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QColor;
class QImage;
class QPainter;

namespace toolkit {

// Images of one size, each drawn through a mask: pixels of its mask colour are not drawn.
// The masks are made once, when an image is added.
class ImageList : public QObject
{
    Q_OBJECT

public:
    explicit ImageList(QObject *parent = nullptr, const QString &name = {});

    QSize imageSize() const { return m_size; }
    // Clears the list when the size changes.
    void setImageSize(const QSize &size);
    int count() const { return int(m_images.size()); }

    // Cuts the bitmap into as many images of imageSize as fit side by side (the first
    // imageSize.height() rows) and adds them; returns the index of the first. Throws
    // std::invalid_argument when not one image fits.
    int addMasked(const QImage &bitmap, const QColor &maskColour);
    // Throws std::out_of_range for an index not in the list.
    void draw(QPainter &painter, int x, int y, int index) const;

private:
    struct Masked
    {
        QImage image;       // shares the bitmap's pixels where it is the whole bitmap
        QList<QRect> shown; // the pixels not of the mask colour, as rectangles; none for a
                            // palette image, whose colour table holds the mask
        QImage pixels;      // a palette image's pixels, which `image` reads without owning
        QRect seen;         // a palette image's part that is not all see-through
    };
    QSize m_size{16, 16};
    QList<Masked> m_images;
};

} // namespace toolkit
