// Finding the control under a point, window controls before painted ones, and its hint or its
// parents' hint.

#include "toolkit/HintLookup.h"

#include "toolkit/Control.h"
#include "toolkit/Form.h"

#include <QApplication>
#include <QWidget>

namespace toolkit {

namespace {

// The topmost child of `parent` (later children lie on top) of the wanted kind, visible and
// containing the point, given in the parent's coordinates.
QWidget *childAt(const QWidget *parent, const QPoint &local, bool windowControls)
{
    const QObjectList &children = parent->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (!(*it)->isWidgetType())
            continue;
        auto *child = static_cast<QWidget *>(*it);
        if (child->isWindow() || isWindowControl(child) != windowControls || !child->isVisible() ||
            !child->geometry().contains(local))
            continue;
        if (windowControls && !child->isEnabled())
            continue;
        return child;
    }
    return nullptr;
}

// The program's window under a point, without asking the window system: of the visible windows
// that contain it, the active one (a modal dialog over the form), else the first.
QWidget *topLevelAt(const QPoint &global)
{
    QWidget *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->isMinimized() || !top->frameGeometry().contains(global))
            continue;
        if (top->isActiveWindow())
            return top;
        if (!found)
            found = top;
    }
    return found;
}

} // namespace

QWidget *controlAt(const QPoint &global)
{
    const QWidget *top = topLevelAt(global);
    return top ? controlAt(top->windowHandle(), top->mapFromGlobal(global)) : nullptr;
}

QWidget *controlAt(const QWindow *window, const QPoint &local)
{
    Form *form = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (window && top->windowHandle() == window)
            form = qobject_cast<Form *>(top);
    }
    if (!form || !form->isVisible() || !form->isEnabled() || !form->rect().contains(local))
        return nullptr;
    QWidget *inside = form;
    QPoint at = local;
    while (QWidget *inner = childAt(inside, at, true)) {
        at -= inner->pos();
        inside = inner;
    }
    if (QWidget *painted = childAt(inside, at, false))
        return painted;
    return inside;
}

QString hintOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QString text = hint(w);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString longHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace toolkit
