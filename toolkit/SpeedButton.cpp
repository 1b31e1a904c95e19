#include "toolkit/SpeedButton.h"

#include "toolkit/Classic3D.h"
#include "toolkit/Invoke.h"

#include <QPainter>

namespace toolkit {

SpeedButton::SpeedButton(QWidget *parent, const QString &name) : QAbstractButton(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QAbstractButton::clicked, this, [this] { toolkit::invoke(onClick, this); });
}

void SpeedButton::setGlyph(const QImage &picture)
{
    m_glyph = Glyph(picture);
    update();
}

void SpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    classic::drawButton(painter, rect(), isDown());
    m_glyph.draw(painter, rect(), isDown(), isEnabled());
}

} // namespace toolkit
