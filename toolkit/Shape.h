#pragma once

// The Shape control: a rectangle or a circle with an outline, filled or clear.

#include <QColor>
#include <QWidget>

#include <functional>

namespace toolkit {

// A rectangle or a circle with a 1-pixel outline, filled or clear. The rectangle fills the
// box; the circle is the largest one that fits, centred in the box.
class Shape : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("toolkit.control", "painted")

public:
    enum class Kind
    {
        Rectangle,
        Circle
    };

    explicit Shape(QWidget *parent = nullptr, const QString &name = {});

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor &color);
    // An invalid colour (QColor()) leaves the interior unpainted.
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);

    // Every press of any button on the box, the second press of a double click included;
    // x and y in the shape's pixels.
    std::function<void(QObject *sender, Qt::MouseButton button, int x, int y)> onMouseDown;
    // Every key pressed while the shape has the keyboard focus, which Tab gives it when it has a
    // focus policy (Qt::TabFocus); it then shows a dotted focus rectangle round its box.
    std::function<void(QObject *sender, int key, Qt::KeyboardModifiers modifiers)> onKeyDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Kind m_kind = Kind::Rectangle;
    QColor m_penColor = Qt::black;
    QColor m_fillColor = Qt::white;
};

} // namespace toolkit
