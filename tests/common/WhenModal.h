#pragma once

// Driving modal dialogs from a test: a modal call blocks the test, so what the user does in the
// dialog is queued before the call.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace whenmodal {

// Runs `step` on the modal widget that shows next. It waits for a modal widget other than the
// one active now: a step that waits itself (for the window system) must not run the next one
// early.
inline void whenModal(QObject *context, std::function<void(QWidget *modal)> step)
{
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, before, step] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before)
            return;
        poll->deleteLater();
        poll->stop();
        step(modal);
    });
    poll->start(0);
}

// Closes whatever modal widget a failed step left open, after `ms`, so that the test ends.
class Guard
{
public:
    explicit Guard(int ms = 30000)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            while (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};

} // namespace whenmodal
