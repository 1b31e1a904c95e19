#include "toolkit/Label.h"

#include <QPainter>

namespace toolkit {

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
    m_caption = caption;
    update();
}

void Label::setFontColor(const QColor &color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    update();
}

void Label::setAlignment(Qt::Alignment alignment)
{
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void Label::paintEvent(QPaintEvent *)
{
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_fontColor);
    painter.drawText(rect(), int(m_alignment | Qt::AlignTop | Qt::TextSingleLine), m_caption);
}

} // namespace toolkit
