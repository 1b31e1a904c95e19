// The Image control: its picture and edits of it, its painting, and its clicks by mouse and
// keyboard.

#include "toolkit/Image.h"

#include "toolkit/Classic3D.h"
#include "toolkit/Control.h"
#include "toolkit/Invoke.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace toolkit {

// Holds one picture, stretches it over the control when painting, and turns left clicks and keys
// into onClick. Every picture change goes through setPicture, editPicture or xorPicture, which
// keep it Format_Indexed8 or Format_RGB32 and schedule a repaint. Press, release and double click
// share m_pressed, which decides whether a release counts.
Image::Image(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
}

void Image::setPicture(const QImage &picture)
{
    // A palette picture stays one: a quarter of the memory, for the title halves 0.5 MB.
    QImage converted = picture.format() == QImage::Format_Indexed8
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    // QImage compares contents here, so setting an equal picture again costs no repaint.
    if (converted == m_picture)
        return;
    m_picture = std::move(converted);
    update();
}

void Image::editPicture(const std::function<void(QImage &picture)> &edit)
{
    QImage copy = m_picture.convertToFormat(QImage::Format_RGB32); // one a painter can edit
    edit(copy);
    // The edit may have assigned an image of another format.
    if (copy.format() != QImage::Format_RGB32)
        copy = copy.convertToFormat(QImage::Format_RGB32);
    m_picture = std::move(copy);
    update();
}

void Image::xorPicture(const QColor &colour)
{
    const QRgb bits = colour.rgb() & RGB_MASK;
    if (m_picture.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = m_picture.colorTable();
        // XOR on the colour table recolours every pixel without touching the indexes: entry
        // 0xFF102030 with white becomes 0xFFEFDFCF. The OR keeps entries opaque.
        for (QRgb &entry : table)
            entry = (entry ^ bits) | ~RGB_MASK;
        m_picture.setColorTable(table);
        update();
        return;
    }
    QImage filled(m_picture.size(), QImage::Format_RGB32);
    filled.fill(QColor::fromRgb(bits));
    editPicture([&](QImage &picture) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(picture.rect(), filled, filled.rect());
    });
}

void Image::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_picture);
    if (showsFocus(this))
        classic::drawFocusRect(painter, rect().adjusted(1, 1, -1, -1));
}

void Image::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void Image::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // Cleared before the position test, so a release outside also ends the press.
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        callHandler(onClick, this);
}

// QWidget's default would call mousePressEvent and set m_pressed again.
void Image::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click: no click follows its release.
    m_pressed = false;
}

void Image::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad's Enter arrives with KeypadModifier, so that one modifier is ignored.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            callHandler(onClick, this);
        // Auto-repeats are swallowed too, so a held key clicks once and its repeats don't reach
        // the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace toolkit
