#pragma once

// The Image control: a bitmap drawn stretched to the control, which can be clicked.

#include <QImage>
#include <QWidget>

#include <functional>

namespace toolkit {

// A mutable bitmap picture (QImage: Format_RGB32, or Format_Indexed8 until it is first edited
// other than by a XOR)
// drawn stretched to the control without smoothing, and redrawn whenever it changes. A click is
// a press and release of the left button over the control; the second press of a double click
// is no click, so a double click clicks once. The right and middle buttons do nothing. Given a
// focus policy (Qt::TabFocus), it takes the keyboard focus, shows a dotted focus rectangle, and
// Space or Enter clicks it.
class Image : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("toolkit.control", "painted")

public:
    explicit Image(QWidget *parent = nullptr, const QString &name = {});

    const QImage &picture() const { return m_picture; }
    // Takes a copy; one of another format than Format_Indexed8 is converted to Format_RGB32.
    void setPicture(const QImage &picture);
    // Changes the picture in place: `edit` works on a copy that replaces the picture only when
    // it returns, so a throwing edit leaves the picture as it was.
    void editPicture(const std::function<void(QImage &picture)> &edit);
    // Every pixel's colour XOR `colour`, as a raster XOR with a picture filled with it gives. A
    // palette picture changes its palette only and stays one.
    void xorPicture(const QColor &colour);

    std::function<void(QObject *sender)> onClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_picture;
    bool m_pressed = false;
};

} // namespace toolkit
