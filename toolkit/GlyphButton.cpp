// The shared base of the push button and the speed button: the picture and the click handler.

#include "toolkit/GlyphButton.h"

#include "toolkit/Invoke.h"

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
}

} // namespace toolkit
