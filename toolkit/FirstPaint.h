#pragma once

// Code that waits for a widget's first frame: the editor's start-up search and icon, the
// start-up trace.

#include <functional>

class QWidget;

namespace toolkit {

// Runs `then` once, when the first paint of `widget`, its children's paints and the flush to the
// window system that follows them have all finished; never if the widget goes before. Of several
// on one widget, the one asked for last runs first.
void afterFirstPaint(QWidget *widget, std::function<void()> then);

} // namespace toolkit
