#pragma once

// The SpeedButton control: a classic 3-D button that shows only its picture.

#include "toolkit/GlyphButton.h"

namespace toolkit {

// A classic 3-D button that shows only its picture. It clicks when the left button is released
// over it after a press on it, and looks pressed while held down over it. The mouse never gives
// it the keyboard focus; Tab does, and it then shows a dotted focus rectangle, and Space clicks
// it on release, Enter at once. A painted control: it lies below the window controls.
class SpeedButton : public GlyphButton
{
    Q_OBJECT
    Q_CLASSINFO("toolkit.control", "painted")

public:
    explicit SpeedButton(QWidget *parent = nullptr, const QString &name = {});

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace toolkit
