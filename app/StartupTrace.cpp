// Start-up events appended to VELTRIX_TRACE_FILE for the benchmarks; nothing without it.

#include "app/StartupTrace.h"

#include "toolkit/FirstPaint.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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
    toolkit::afterFirstPaint(widget, [event] { mark(event); });
}
