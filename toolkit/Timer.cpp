// The Timer: starting and stopping with its enabled state and interval, and its ticks.

#include "toolkit/Timer.h"

#include "toolkit/Invoke.h"

namespace toolkit {

Timer::Timer(QObject *parent, const QString &name) : QObject(parent)
{
    setObjectName(name);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { callHandler(onTimer, this); });
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    apply();
}

void Timer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    apply();
}

void Timer::apply()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval); // restarts a running timer
    else
        m_timer.stop();
}

} // namespace toolkit
