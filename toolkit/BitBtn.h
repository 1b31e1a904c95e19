#pragma once

// The BitBtn control: a classic push button that shows a picture and takes the keyboard focus.

#include "toolkit/GlyphButton.h"

namespace toolkit {

// A classic push button with a picture and no caption text. It takes the keyboard focus (Tab,
// a click) and then shows a black outline and a dotted focus rectangle; Space clicks it on
// release, Enter at once. It clicks when the left button is released over it after a press on
// it, and looks pressed while held down. A window control.
class BitBtn : public GlyphButton
{
    Q_OBJECT

public:
    explicit BitBtn(QWidget *parent = nullptr, const QString &name = {});

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace toolkit
