// The Label control: its caption painted in its font, colour and alignment.

#include "toolkit/Label.h"

#include "toolkit/Accessible.h"
#include "toolkit/Control.h"

#include <QPainter>

namespace toolkit {

// Paints one line of text from three stored properties, whose setters hand the old and new value
// to repaintOnChange; a new caption is also announced as a name change.
Label::Label(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
    setFont(defaultFont());
}

QFont Label::defaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

void Label::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    repaintOnChange(this, m_caption, caption);
    announceNameChange(this);
}

void Label::setFontColor(const QColor &color)
{
    repaintOnChange(this, m_fontColor, color);
}

void Label::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped because paintEvent adds AlignTop itself: AlignRight | AlignBottom
    // is stored as AlignRight.
    alignment &= Qt::AlignHorizontal_Mask;
    repaintOnChange(this, m_alignment, alignment);
}

void Label::paintEvent(QPaintEvent *)
{
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_fontColor);
    // TextSingleLine makes a line break in the caption print as a space.
    painter.drawText(rect(), int(m_alignment | Qt::AlignTop | Qt::TextSingleLine), m_caption);
}

} // namespace toolkit
