// The Bevel control: its box or frame painted in the classic 3-D colours.

#include "toolkit/Bevel.h"

#include "toolkit/Classic3D.h"
#include "toolkit/Control.h"

#include <QPainter>

namespace toolkit {

// Paints a one-pixel rim in two colours derived from the stored kind on each paint, so changing
// the kind only has to request a repaint.
Bevel::Bevel(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
}

void Bevel::setKind(Kind kind)
{
    repaintOnChange(this, m_kind, kind);
}

void Bevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor shadow(classic::kButtonShadow);
    const QColor highlight(classic::kButtonHighlight);
    const bool sunken = m_kind == Kind::SunkenBox || m_kind == Kind::SunkenFrame;
    const QColor first = sunken ? shadow : highlight;
    const QColor second = sunken ? highlight : shadow;
    switch (m_kind) {
    case Kind::SunkenBox:
    case Kind::RaisedBox:
        classic::drawEdge(painter, rect(), first, second);
        break;
    case Kind::SunkenFrame:
    case Kind::RaisedFrame:
        // In a 10 by 6 widget this outline runs from (1, 1) to (9, 5) and the next from (0, 0) to
        // (8, 4), so they cross at (8, 1) and (1, 4).
        classic::drawFrame(painter, rect().adjusted(1, 1, 0, 0), second);
        classic::drawFrame(painter, rect().adjusted(0, 0, -1, -1), first);
        break;
    }
}

} // namespace toolkit
