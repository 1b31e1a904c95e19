// The SpeedButton control: its painting (up, pressed, focused, greyed) and its keys.

#include "toolkit/SpeedButton.h"

#include "toolkit/Classic3D.h"

#include <QKeyEvent>
#include <QPainter>

namespace toolkit {

SpeedButton::SpeedButton(QWidget *parent, const QString &name)
    : GlyphButton(parent, name, Qt::TabFocus)
{}

void SpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    classic::drawButton(painter, rect(), isDown());
    glyphToDraw().draw(painter, rect(), isDown(), isEnabled());
    if (hasFocus())
        classic::drawFocusRect(painter, rect().adjusted(3, 3, -3, -3));
}

void SpeedButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace toolkit
