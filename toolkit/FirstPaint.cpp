// The wait for a widget's first frame: an event filter that sees the paints end and queues the
// call behind the flush to the window system.

#include "toolkit/FirstPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace toolkit {

namespace {

// An event filter on the widget, its child so that it goes with it.
class FirstPaintFilter : public QObject
{
public:
    FirstPaintFilter(QWidget *widget, std::function<void()> then)
        : QObject(widget), m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // A queued call runs once this paint, the paints of the children and the flush to
            // the window system that follows them have all finished.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_then();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> then)
{
    new FirstPaintFilter(widget, std::move(then));
}

} // namespace toolkit
