#pragma once

#include "toolkit/Glyph.h"

#include <QAbstractButton>

#include <functional>

namespace toolkit {

// A classic push button with a picture and no caption text. It takes the keyboard focus (Tab,
// a click) and then shows a black outline and a dotted focus rectangle; Space clicks it on
// release, Enter at once. It clicks when the left button is released over it after a press on
// it, and looks pressed while held down. A window control.
class BitBtn : public QAbstractButton
{
    Q_OBJECT

public:
    explicit BitBtn(QWidget *parent = nullptr, const QString &name = {});

    // A copy of the picture; see Glyph for transparency and the greyed look.
    QImage glyph() const { return m_glyph.picture(); }
    void setGlyph(const QImage &picture);

    std::function<void(QObject *sender)> onClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Glyph m_glyph;
};

} // namespace toolkit
