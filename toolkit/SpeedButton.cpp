// The SpeedButton control: its painting (up, pressed, focused, greyed).

#include "toolkit/SpeedButton.h"

#include "toolkit/Classic3D.h"
#include "toolkit/Control.h"

#include <QPainter>

namespace toolkit {

// Paints in layers, each over the last: the 3-D face, the glyph, then the focus rectangle. Face
// and glyph both take isDown(), so they change together when the button is pressed.
SpeedButton::SpeedButton(QWidget *parent, const QString &name)
    : GlyphButton(parent, name, Qt::TabFocus)
{}

void SpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    classic::drawButton(painter, rect(), isDown());
    glyphToDraw().draw(painter, rect(), isDown(), isEnabled());
    if (showsFocus(this))
        classic::drawFocusRect(painter, rect().adjusted(3, 3, -3, -3));
}

} // namespace toolkit
