#pragma once

// Where a dialog opens: centred on the window it belongs to, wholly on that window's screen.

class QSize;
class QWidget;

namespace toolkit {

// The frame the window system will put around a window not shown yet: as wide as another
// window's that has one (the main window has none), else what Qt's own placing of dialogs
// assumes.
[[nodiscard]] QSize frameAllowance();

// Moves the top-level `dialog` so that its frame is centred on the frame of `window` (null: on
// the dialog's screen), and lies wholly in the free area of that screen. `shown`: the dialog is
// on the screen, so the frame the window system put around it is known; before, the system's
// own frame if it is known already (Windows), else frameAllowance(). (Under Wayland the
// compositor places windows, and this changes nothing.)
void centreOn(QWidget &dialog, const QWidget *window, bool shown);

} // namespace toolkit
