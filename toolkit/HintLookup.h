#pragma once

// The control under the pointer, and the hint it shows, as the hint tracking finds them.

#include <QPoint>
#include <QString>

class QWidget;
class QWindow;

namespace toolkit {

// The control under a global point, as the hint tracking sees it: the program's form under
// the point; within it the deepest visible and enabled window control containing the point
// (a disabled push button is passed over, so the search stays with its parent); within that
// the topmost visible painted control containing the point, disabled ones included, in
// stacking order; else the window control itself. nullptr when the point is over none of the
// program's forms.
QWidget *controlAt(const QPoint &global);
// The same for a point in the coordinates of one of the program's windows, as the window system
// reports the pointer over it: nothing but a form gives a control.
QWidget *controlAt(const QWindow *window, const QPoint &local);

// The control's hint, else its parent's, and so on up to its form; empty when all are empty
// or there is no control.
QString hintOf(const QWidget *control);

// The long part of a hint: everything after the first '|', or the whole text without a bar.
QString longHint(const QString &hint);

} // namespace toolkit
