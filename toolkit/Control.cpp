#include "toolkit/Control.h"

#include "toolkit/Bevel.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/Shape.h"
#include "toolkit/SpeedButton.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace toolkit {

namespace {
const char *const kHint = "hint";
const char *const kTag = "tag";
} // namespace

QString hint(const QObject *control)
{
    return control ? control->property(kHint).toString() : QString();
}

void setHint(QObject *control, const QString &hint)
{
    control->setProperty(kHint, hint);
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
    return control && !qobject_cast<const Label *>(control) &&
           !qobject_cast<const Shape *>(control) && !qobject_cast<const Bevel *>(control) &&
           !qobject_cast<const Image *>(control) && !qobject_cast<const SpeedButton *>(control);
}

void raiseWindowControls(QWidget *parent)
{
    QList<QWidget *> windows;
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isWindow() && isWindowControl(widget))
            windows.append(widget);
    }
    for (QWidget *widget : windows)
        widget->raise();
}

} // namespace toolkit
