// Drawing the classic 3-D edges and the dotted focus rectangle.

#include "toolkit/Classic3D.h"

#include <QPainter>

namespace toolkit::classic {

// Builds the 3-D edges from four one-pixel strips: drawFrame passes one colour for both pairs of
// sides, and drawButton nests two edges, the inner one a pixel further in. The focus rectangle
// instead inverts single pixels, so whatever lies under it must be painted first. Only that step
// changes the painter's state, and it restores it.
void drawEdge(QPainter &painter, const QRect &rect, const QColor &topLeft,
              const QColor &bottomRight)
{
    if (rect.isEmpty())
        return;
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    painter.fillRect(QRect(QPoint(l, t), QPoint(r - 1, t)), topLeft);
    painter.fillRect(QRect(QPoint(l, t), QPoint(l, b)), topLeft);
    painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), bottomRight);
    painter.fillRect(QRect(QPoint(l + 1, b), QPoint(r, b)), bottomRight);
}

void drawFrame(QPainter &painter, const QRect &rect, const QColor &color)
{
    drawEdge(painter, rect, color, color);
}

void drawButton(QPainter &painter, const QRect &rect, bool down)
{
    painter.fillRect(rect, QColor(kButtonFace));
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (down) {
        drawEdge(painter, rect, QColor(kButtonShadow), QColor(kButtonHighlight));
        drawEdge(painter, inner, QColor(kDarkShadow), QColor(kButtonFace));
    } else {
        drawEdge(painter, rect, QColor(kButtonHighlight), QColor(kDarkShadow));
        drawEdge(painter, inner, QColor(kButtonFace), QColor(kButtonShadow));
    }
}

void drawFocusRect(QPainter &painter, const QRect &rect)
{
    painter.save();
    // XOR with white flips each colour channel, so a face value of 192 becomes 63.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor invert(0xFF, 0xFF, 0xFF);
    for (int x = rect.left(); x <= rect.right(); x += 2) {
        painter.fillRect(x, rect.top(), 1, 1, invert);
        painter.fillRect(x, rect.bottom(), 1, 1, invert);
    }
    // Skips the top and bottom rows, which the loop above has handled: inverting a corner a second
    // time would turn it back.
    for (int y = rect.top() + 2; y < rect.bottom(); y += 2) {
        painter.fillRect(rect.left(), y, 1, 1, invert);
        painter.fillRect(rect.right(), y, 1, 1, invert);
    }
    painter.restore();
}

} // namespace toolkit::classic
