#pragma once

// Where the window system has the window, for what screen readers are told of its controls.

#include <QPoint>

class QWidget;

namespace toolkit {

// Follows where the X server has the window, for screenPosition below. A reparenting window
// manager (openbox) puts the window into a frame of its own and then moves the frame; Qt, which
// asked where the window was when it saw the reparenting, may keep the place the frame had before
// it was moved, (0, 0), and tell it to every screen reader. This follows the configure events of
// the window and of its frame and asks the X server after each. Elsewhere (Windows, Wayland,
// offscreen) it does nothing.
void followPlacement(QWidget *window);

// A point of a control on the screen: where the X server has the control's window, when it was
// followed, plus the point's place in the window; otherwise Qt's QWidget::mapToGlobal.
QPoint screenPosition(const QWidget *control, QPoint local);

} // namespace toolkit
