#include "app/StartupTrace.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QWidget>

#include <chrono>

namespace {

const QString &traceFile()
{
    static const QString path = qEnvironmentVariable("VELTRIX_TRACE_FILE");
    return path;
}

} // namespace

void StartupTrace::mark(const char *event)
{
    if (traceFile().isEmpty())
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    QFile file(traceFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QByteArray::number(ns) + ' ' + event + '\n');
}

void StartupTrace::markFirstPaint(QWidget *widget, const char *event)
{
    if (traceFile().isEmpty() || !widget)
        return;
    widget->installEventFilter(new StartupTrace(widget, event));
}

StartupTrace::StartupTrace(QWidget *widget, const char *event) : QObject(widget), m_event(event) {}

bool StartupTrace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // A queued call runs once this paint, the paints of the children and the flush to the
        // window system that follows them have all finished.
        QMetaObject::invokeMethod(
            this,
            [this] {
                mark(m_event);
                deleteLater();
            },
            Qt::QueuedConnection);
    }
    return false;
}
