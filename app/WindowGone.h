#pragma once

// Ending the program when its window is destroyed from outside.

class QWidget;

// Ends the program when another program destroys `window` on the X server (xdotool
// windowclose, a crashed window manager's clean-up): the window is gone, nobody could close
// it any more, and a process without it would run on unseen. A close request is a different
// matter and takes the window's own way. Call after the window is shown; on other platforms
// it does nothing.
void quitWhenWindowDestroyed(QWidget &window);
