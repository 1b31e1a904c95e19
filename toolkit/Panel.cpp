#include "toolkit/Panel.h"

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
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void Panel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_color);
}

} // namespace toolkit
