// The Panel control: its colour and its painting.

#include "toolkit/Panel.h"

#include "toolkit/Control.h"

#include <QPaintEvent>
#include <QPainter>

namespace toolkit {

Panel::Panel(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel::setColor(const QColor &color)
{
    repaintOnChange(this, m_color, color);
}

void Panel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_color);
}

} // namespace toolkit
