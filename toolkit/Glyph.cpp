#include "toolkit/Glyph.h"

#include "toolkit/Classic3D.h"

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
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = m_picture.width(), h = m_picture.height();
    const QRgb transparent = m_picture.pixel(0, h - 1) & RGB_MASK;

    // Scan lines, not pixel(): every button builds its glyph while the window is made.
    m_normal = QImage(w, h, QImage::Format_ARGB32);
    m_greyed = QImage(w + 1, h + 1, QImage::Format_ARGB32);
    m_greyed.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(m_picture.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(m_normal.scanLine(y));
        auto *light = reinterpret_cast<QRgb *>(m_greyed.scanLine(y + 1)) + 1;
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = in[x] & RGB_MASK;
            const bool clear = pixel == transparent;
            out[x] = clear ? 0u : (pixel | 0xFF000000u);
            if (!clear && isDark(pixel))
                light[x] = classic::kButtonHighlight;
        }
    }
    // The shadow goes over the highlight, one pixel up and left of it.
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(m_picture.constScanLine(y));
        auto *shadow = reinterpret_cast<QRgb *>(m_greyed.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = in[x] & RGB_MASK;
            if (pixel != transparent && isDark(pixel))
                shadow[x] = classic::kButtonShadow;
        }
    }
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
