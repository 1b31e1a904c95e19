#pragma once

// The classic 3-D colours and the edges the controls draw with them.

#include <QColor>
#include <QRect>

class QPainter;

namespace toolkit {

// The classic 3-D colours, fixed here instead of taken from the desktop theme, so that the
// window looks as its pictures were drawn for and screenshots stay comparable.
namespace classic {
inline constexpr QRgb kButtonFace = qRgb(192, 192, 192);
inline constexpr QRgb kButtonShadow = qRgb(128, 128, 128);
inline constexpr QRgb kButtonHighlight = qRgb(255, 255, 255);
inline constexpr QRgb kDarkShadow = qRgb(0, 0, 0);
inline constexpr QRgb kWindowText = qRgb(0, 0, 0);

// A 1-pixel rectangle along the inside of `rect`: the top and left sides in `topLeft`, the
// right and bottom sides in `bottomRight`. The top-right corner belongs to the right side and
// the bottom-left corner to the left side.
void drawEdge(QPainter &painter, const QRect &rect, const QColor &topLeft,
              const QColor &bottomRight);

// A 1-pixel rectangle outline in one colour, corners included.
void drawFrame(QPainter &painter, const QRect &rect, const QColor &color);

// The face and the two-pixel 3-D edge of a button, raised or pressed.
void drawButton(QPainter &painter, const QRect &rect, bool down);
// The classic dotted focus rectangle: every other pixel of the outline inverted.
void drawFocusRect(QPainter &painter, const QRect &rect);
} // namespace classic

} // namespace toolkit
