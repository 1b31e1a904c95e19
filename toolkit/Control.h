#pragma once

// What every control carries beside Qt's own state: a hint and a tag, and the stacking of window
// controls over painted ones.

#include <QString>
#include <QWidget>

class QObject;

namespace toolkit {

// What every control carries beside its Qt name and its enabled and visible state: a hint
// text ("short|long") and an integer tag. Kept as dynamic properties, so that the form, the
// timer and any plain QObject carry them the same way.
QString hint(const QObject *control);
void setHint(QObject *control, const QString &hint);
int tag(const QObject *control);
void setTag(QObject *control, int tag);

// A setter of what a control shows: stores the value and repaints the control, only when the
// value changes.
template<typename T> void repaintOnChange(QWidget *control, T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    control->update();
}

// Window controls are the form, panels, push buttons and grids (and any other QWidget): each
// gets the mouse over its own area. Painted controls (labels, shapes, bevels, images, speed
// buttons) are drawn by their parent and always lie below the window controls of that parent;
// each such class says so with Q_CLASSINFO("toolkit.control", "painted"), which its subclasses
// inherit.
bool isWindowControl(const QWidget *control);

// Whether the control shows that it has the keyboard focus: it has it, and the keyboard has been
// used in its window (a window shows no focus marks while it is used with the mouse alone, as
// Windows hides them until a key is pressed).
bool showsFocus(const QWidget *control);

// Raises the window controls among the children of `parent` above its painted controls,
// keeping the order within each group. Call it once the children are created.
void raiseWindowControls(QWidget *parent);

} // namespace toolkit
