#include "toolkit/SpeedButton.h"

#include "toolkit/Classic3D.h"

#include <QPainter>

namespace toolkit {

SpeedButton::SpeedButton(QWidget *parent, const QString &name)
    : GlyphButton(parent, name, Qt::NoFocus)
{}

void SpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    classic::drawButton(painter, rect(), isDown());
    glyphToDraw().draw(painter, rect(), isDown(), isEnabled());
}

} // namespace toolkit
