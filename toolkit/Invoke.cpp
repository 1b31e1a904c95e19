// Reporting a handler's error to the application, held back until a paint in progress has ended.

#include "toolkit/Invoke.h"

#include "toolkit/Application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

namespace toolkit {

namespace {
int paintDepth = 0;

void deliver(const QString &message)
{
    if (Application *app = Application::instance())
        app->showError(message);
    else
        qWarning("%s", qUtf8Printable(message));
}
} // namespace

void reportError(const QString &message)
{
    if (PaintScope::painting() && QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [message] { deliver(message); }, Qt::QueuedConnection);
        return;
    }
    deliver(message);
}

PaintScope::PaintScope()
{
    ++paintDepth;
}

PaintScope::~PaintScope()
{
    --paintDepth;
}

bool PaintScope::painting()
{
    return paintDepth > 0;
}

} // namespace toolkit
