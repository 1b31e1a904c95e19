// The BitBtn control: its painting (raised, pressed, focused, greyed).

#include "toolkit/BitBtn.h"

#include "toolkit/Classic3D.h"
#include "toolkit/Control.h"

#include <QPainter>

namespace toolkit {

// Paints the button from its current state alone, in layers: face, black focus outline, raised or
// pressed edge, picture, and last the dotted focus rectangle.
BitBtn::BitBtn(QWidget *parent, const QString &name) : GlyphButton(parent, name, Qt::StrongFocus) {}

void BitBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool focused = showsFocus(this);
    QRect face = rect();
    painter.fillRect(face, QColor(classic::kButtonFace));
    if (focused) {
        classic::drawFrame(painter, face, QColor(classic::kDarkShadow));
        // The edge is drawn one pixel further in, or it would cover the black outline.
        face.adjust(1, 1, -1, -1);
    }
    if (isDown())
        classic::drawFrame(painter, face, QColor(classic::kButtonShadow));
    else
        classic::drawButton(painter, face, false);
    // The picture gets the full rect(), not the reduced face, so gaining the focus does not shift
    // it.
    glyphToDraw().draw(painter, rect(), isDown(), isEnabled());
    if (focused)
        classic::drawFocusRect(painter, rect().adjusted(4, 4, -4, -4));
}

} // namespace toolkit
