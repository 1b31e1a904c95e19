#pragma once

// The Timer: a repeating timer, precise to the millisecond, with an enabled state.

#include <QObject>
#include <QTimer>

#include <functional>

namespace toolkit {

// A repeating timer, precise to the millisecond. It runs while it is enabled and its interval
// is above 0. Setting the interval to a different value while it runs restarts the count;
// setting the value it already has, or any value while it is disabled, starts nothing.
// Starts disabled, interval 1000 ms.
class Timer : public QObject
{
    Q_OBJECT

public:
    explicit Timer(QObject *parent = nullptr, const QString &name = {});

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int interval() const { return m_interval; }
    void setInterval(int milliseconds);
    // Milliseconds to the next tick, -1 while it does not run.
    int remainingTime() const { return m_timer.remainingTime(); }

    std::function<void(QObject *sender)> onTimer;

private:
    void apply();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
};

} // namespace toolkit
