// A button's picture: its transparency, its greyed (embossed) rendering and its place on the
// button.

#include "toolkit/Glyph.h"

#include "toolkit/Classic3D.h"

#include <QList>
#include <QPainter>
#include <QRect>

namespace toolkit {

namespace {
bool isDark(QRgb pixel)
{
    return 30 * qRed(pixel) + 59 * qGreen(pixel) + 11 * qBlue(pixel) < 128 * 100;
}
} // namespace

Glyph::Glyph(const QImage &picture)
{
    if (picture.isNull())
        return;
    m_picture = picture;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    const QRgb transparent = rgb.pixel(0, h - 1) & RGB_MASK;

    if (picture.format() == QImage::Format_Indexed8) {
        // A palette picture is drawn from its own pixels, through a colour table in which
        // the transparent colour has no alpha.
        QList<QRgb> table = picture.colorTable();
        for (QRgb &entry : table)
            entry = (entry & RGB_MASK) == transparent ? 0u : (entry | 0xFF000000u);
        m_normal = QImage(picture.constBits(), w, h, picture.bytesPerLine(),
                          QImage::Format_Indexed8);
        m_normal.setColorTable(table);
    } else {
        // Scan lines, not pixel(): every button builds its glyph while the window is made.
        m_normal = QImage(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(m_normal.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb pixel = in[x] & RGB_MASK;
                out[x] = pixel == transparent ? 0u : (pixel | 0xFF000000u);
            }
        }
    }

    // Three colours: nothing, highlight and shadow, a byte a pixel. The shadow goes over the
    // highlight, one pixel up and left of it.
    enum : uchar { kClear, kLight, kShadow };
    m_greyed = QImage(w + 1, h + 1, QImage::Format_Indexed8);
    m_greyed.setColorTable({0u, classic::kButtonHighlight, classic::kButtonShadow});
    m_greyed.fill(kClear);
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *light = m_greyed.scanLine(y + 1) + 1;
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = in[x] & RGB_MASK;
            if (pixel != transparent && isDark(pixel))
                light[x] = kLight;
        }
    }
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *shadow = m_greyed.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = in[x] & RGB_MASK;
            if (pixel != transparent && isDark(pixel))
                shadow[x] = kShadow;
        }
    }
}

QImage Glyph::picture() const
{
    return m_picture.convertToFormat(QImage::Format_RGB32);
}

QPoint Glyph::position(const QSize &button, bool down) const
{
    const QPoint centred((button.width() - size().width() + 1) / 2,
                         (button.height() - size().height() + 1) / 2);
    return down ? centred + QPoint(1, 1) : centred;
}

void Glyph::draw(QPainter &painter, const QRect &button, bool down, bool enabled) const
{
    if (isNull())
        return;
    const QPoint at = button.topLeft() + position(button.size(), down);
    painter.drawImage(at, enabled ? m_normal : m_greyed);
}

} // namespace toolkit
