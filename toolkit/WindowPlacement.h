#pragma once

// Where the window system has the window, told to Qt when a window manager moved it unseen.

class QWidget;

namespace toolkit {

// Keeps Qt's idea of the window's place on the screen (which screen readers are told, and
// which maps every control to the screen) equal to the X server's. A reparenting window manager
// (openbox) puts the window into a frame of its own and then moves the frame; Qt, which asked
// where the window was when it saw the reparenting, may keep the place the frame had before
// it was moved: (0, 0). This follows the configure events of the window and of its frame and
// corrects the place when it differs. Elsewhere (Windows, Wayland, offscreen) it does nothing.
void followPlacement(QWidget *window);

} // namespace toolkit
