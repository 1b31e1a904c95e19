// The controls' hint and tag as dynamic properties, and window controls raised over painted ones.

#include "toolkit/Control.h"

#include "toolkit/Accessible.h"
#include "toolkit/Form.h"

#include <QList>
#include <QMetaClassInfo>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace toolkit {

namespace {
// Keeps hint and tag in dynamic properties of the object itself, so a QObject needs no special
// base class to carry them. The getters accept null, the setters do not. Class info sorts widgets
// into window and painted controls, and raiseWindowControls() restacks a parent's children by
// that.
const char *const kHint = "hint";
const char *const kTag = "tag";
const char *const kControlKind = "toolkit.control";
} // namespace

QString hint(const QObject *control)
{
    return control ? control->property(kHint).toString() : QString();
}

void setHint(QObject *control, const QString &hint)
{
    // An unset property also reads as an empty string, so isValid() lets a first, empty hint be
    // stored and announced.
    if (const QVariant old = control->property(kHint); old.isValid() && old.toString() == hint)
        return;
    control->setProperty(kHint, hint);
    // The long part is what a screen reader hears as the control's description.
    if (auto *widget = qobject_cast<QWidget *>(control))
        announceDescriptionChange(widget);
}

int tag(const QObject *control)
{
    return control ? control->property(kTag).toInt() : 0;
}

void setTag(QObject *control, int tag)
{
    control->setProperty(kTag, tag);
}

bool isWindowControl(const QWidget *control)
{
    if (!control)
        return false;
    const QMetaObject *meta = control->metaObject();
    const int kind = meta->indexOfClassInfo(kControlKind);
    // The lookup includes base classes and gives -1 for a missing key, so a plain QWidget counts
    // as a window control.
    return kind < 0 || qstrcmp(meta->classInfo(kind).value(), "painted") != 0;
}

bool showsFocus(const QWidget *control)
{
    if (!control || !control->hasFocus())
        return false;
    const auto *form = qobject_cast<const Form *>(control->window());
    // In a window that is not a Form, having the focus is enough.
    return !form || form->showsFocusCues();
}

void raiseWindowControls(QWidget *parent)
{
    QList<QWidget *> windows;
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isWindow() && isWindowControl(widget))
            windows.append(widget);
    }
    // Each raise() puts its widget on top, so going in child order keeps their relative order. It
    // also reorders children(), hence the separate list.
    for (QWidget *widget : windows)
        widget->raise();
}

} // namespace toolkit
