// Placing a dialog on the window it belongs to, with its frame counted.

#include "toolkit/DialogPlace.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace toolkit {

// Places a dialog by its outer rectangle, frame included, although the frame may be unknown before
// showing. centreOn() settles on a frame size, centres the framed rectangle and then clamps it to
// the screen's available area. The estimate made here passes over hidden windows and those without
// a frame.
QSize frameAllowance()
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        if (window->isVisible() && !frame.isEmpty())
            return frame;
    }
    return {10, 40};
}

void centreOn(QWidget &dialog, const QWidget *window, bool shown)
{
    const QScreen *screen = window ? window->screen() : dialog.screen();
    if (!screen)
        return;
    const QWindow *handle = dialog.windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    // Before showing, zero margins mean "not known yet" and the estimate stands in; once shown,
    // zero is taken as real.
    const QSize frame = shown || !margins.isNull() ? QSize(margins.left() + margins.right(),
                                                           margins.top() + margins.bottom())
                                                   : frameAllowance();
    const QRect area = screen->availableGeometry();
    QRect placed(QPoint(), dialog.size() + frame);
    placed.moveCenter(window ? window->frameGeometry().center() : area.center());
    // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 1919, a width
    // of 500 allows a left of at most 1420. If the dialog is wider than the area, the outer max
    // keeps its left edge on the screen.
    placed.moveLeft(
        std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
    placed.moveTop(
        std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    if (dialog.frameGeometry().topLeft() != placed.topLeft())
        dialog.move(placed.topLeft()); // a window's position is its frame's
}

} // namespace toolkit
