#include "toolkit/BitBtn.h"

#include "toolkit/Classic3D.h"

#include <QKeyEvent>
#include <QPainter>

namespace toolkit {

namespace {
// The classic dotted focus rectangle: every other pixel of the outline inverted.
void drawFocusRect(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor invert(0xFF, 0xFF, 0xFF);
    for (int x = rect.left(); x <= rect.right(); x += 2) {
        painter.fillRect(x, rect.top(), 1, 1, invert);
        painter.fillRect(x, rect.bottom(), 1, 1, invert);
    }
    for (int y = rect.top() + 2; y < rect.bottom(); y += 2) {
        painter.fillRect(rect.left(), y, 1, 1, invert);
        painter.fillRect(rect.right(), y, 1, 1, invert);
    }
    painter.restore();
}
} // namespace

BitBtn::BitBtn(QWidget *parent, const QString &name) : GlyphButton(parent, name, Qt::StrongFocus) {}

void BitBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool focused = hasFocus();
    QRect face = rect();
    painter.fillRect(face, QColor(classic::kButtonFace));
    if (focused) {
        classic::drawFrame(painter, face, QColor(classic::kDarkShadow));
        face.adjust(1, 1, -1, -1);
    }
    if (isDown())
        classic::drawFrame(painter, face, QColor(classic::kButtonShadow));
    else
        classic::drawButton(painter, face, false);
    glyphToDraw().draw(painter, rect(), isDown(), isEnabled());
    if (focused)
        drawFocusRect(painter, rect().adjusted(4, 4, -4, -4));
}

void BitBtn::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace toolkit
