// The shared base of the push button and the speed button: the picture, the click handler and
// the keys.

#include "toolkit/GlyphButton.h"

#include "toolkit/Accessible.h"
#include "toolkit/Invoke.h"

#include <QKeyEvent>

namespace toolkit {

GlyphButton::GlyphButton(QWidget *parent, const QString &name, Qt::FocusPolicy focus)
    : QAbstractButton(parent)
{
    setObjectName(name);
    setFocusPolicy(focus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QAbstractButton::clicked, this, [this] { callHandler(onClick, this); });
}

void GlyphButton::setGlyph(const QImage &picture)
{
    m_glyph = Glyph(picture);
    update();
    announceNameChange(this); // the caption is in the picture
}

void GlyphButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace toolkit
