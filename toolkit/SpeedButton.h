#pragma once

#include "toolkit/Glyph.h"

#include <QAbstractButton>

#include <functional>

namespace toolkit {

// A classic 3-D button that shows only its picture and never takes the keyboard focus. It
// clicks when the left button is released over it after a press on it, and looks pressed
// while held down over it. A painted control: it lies below the window controls.
class SpeedButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SpeedButton(QWidget *parent = nullptr, const QString &name = {});

    // A copy of the picture; see Glyph for transparency and the greyed look.
    QImage glyph() const { return m_glyph.picture(); }
    void setGlyph(const QImage &picture);

    std::function<void(QObject *sender)> onClick;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
};

} // namespace toolkit
