// The Shape control: its rectangle or circle painted with its pen and brush colours.

#include "toolkit/Shape.h"

#include "toolkit/Classic3D.h"
#include "toolkit/Control.h"
#include "toolkit/Invoke.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace toolkit {

// Paints a framed rectangle or a centred circle from the stored kind and colours, and passes
// presses and keys to the owner's handlers. The setters hand the stored field and its new value to
// repaintOnChange, and paintEvent reads the fields afresh. Handlers run through callHandler, so
// what they throw is reported and goes no further.
Shape::Shape(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
}

void Shape::setKind(Kind kind)
{
    repaintOnChange(this, m_kind, kind);
}

void Shape::setPenColor(const QColor &color)
{
    repaintOnChange(this, m_penColor, color);
}

void Shape::setFillColor(const QColor &color)
{
    repaintOnChange(this, m_fillColor, color);
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_kind == Kind::Rectangle) {
        if (m_fillColor.isValid())
            painter.fillRect(rect().adjusted(1, 1, -1, -1), m_fillColor);
        classic::drawFrame(painter, rect(), m_penColor);
        if (showsFocus(this))
            classic::drawFocusRect(painter, rect().adjusted(2, 2, -2, -2));
        return;
    }
    const int side = std::min(width(), height());
    // Centres the square on the longer axis: a 30 x 20 widget gives side 20 at x 5, y 0.
    const QRect box((width() - side) / 2, (height() - side) / 2, side, side);
    // A cosmetic pen on an aliased painter traces the circle through the box's outer pixels,
    // symmetric in both axes.
    painter.setPen(QPen(m_penColor, 0));
    painter.setBrush(m_fillColor.isValid() ? QBrush(m_fillColor) : QBrush(Qt::NoBrush));
    // The outline covers one pixel more than the ellipse's width and height, so a box of 20 needs
    // an ellipse of 19.
    painter.drawEllipse(box.adjusted(0, 0, -1, -1));
    if (showsFocus(this))
        classic::drawFocusRect(painter, rect());
}

void Shape::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    callHandler(onMouseDown, this, event->button(), at.x(), at.y());
}

void Shape::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void Shape::keyPressEvent(QKeyEvent *event)
{
    if (!onKeyDown) {
        QWidget::keyPressEvent(event);
        return;
    }
    callHandler(onKeyDown, this, event->key(), event->modifiers());
}

} // namespace toolkit
