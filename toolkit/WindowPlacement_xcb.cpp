// The window's place under X11: the configure events of the window and of the frame a window
// manager gave it, and the X server asked where the window is once they have come.

#include "toolkit/WindowPlacement.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace toolkit {

namespace {

// The xcb library allocates replies with malloc, so a unique_ptr holding one needs free() here
// instead of delete.
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

class PlacementFollower;

// The follower of each window that has one.
QHash<const QWidget *, PlacementFollower *> &followers()
{
    // Owns nothing: a follower enters itself when constructed and takes itself out when destroyed,
    // so no entry outlives its follower.
    static QHash<const QWidget *, PlacementFollower *> all;
    return all;
}

// A child of the window it follows, which therefore deletes it. Events only start m_check; check()
// then asks the server and stores the answer for screenPosition().
class PlacementFollower : public QObject, public QAbstractNativeEventFilter
{
public:
    PlacementFollower(QWidget *window, xcb_connection_t *connection)
        : QObject(window), m_window(window), m_connection(connection)
    {
        // At interval 0 the check runs once control is back in the event loop. Starting it again
        // while it is pending leaves one pending, so a burst of moves costs one query.
        m_check.setSingleShot(true);
        m_check.setInterval(0);
        connect(&m_check, &QTimer::timeout, this, &PlacementFollower::check);
        QCoreApplication::instance()->installNativeEventFilter(this);
        followers().insert(window, this);
    }
    ~PlacementFollower() override
    {
        // Found by value, because m_window may already be cleared while the window is being
        // destroyed.
        followers().remove(followers().key(this));
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // Without a window handle, winId() below would create the native window as a side effect.
        if (eventType != "xcb_generic_event_t" || !m_window || !m_window->windowHandle())
            return false;
        const xcb_window_t own = xcb_window_t(m_window->winId());
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks events sent by another client. Masking it off lets the configure
        // events a window manager sends count like the server's own.
        switch (event->response_type & 0x7F) {
        case XCB_REPARENT_NOTIFY: {
            const auto *reparent = static_cast<const xcb_reparent_notify_event_t *>(message);
            if (reparent->window == own)
                followFrame(reparent->parent);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = static_cast<const xcb_configure_notify_event_t *>(message);
            if (configure->window == own || (m_frame && configure->window == m_frame))
                m_check.start();
            break;
        }
        case XCB_MAP_NOTIFY:
            if (static_cast<const xcb_map_notify_event_t *>(message)->window == own)
                m_check.start();
            break;
        default:
            break;
        }
        return false; // Qt handles every event as before
    }

private:
    // The frame's own moves come as its configure events, which the window does not get.
    void followFrame(xcb_window_t frame)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The root as parent means that the window has no frame; 0 stands for that.
        m_frame = frame == root ? 0 : frame;
        if (m_frame) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_connection, m_frame, XCB_CW_EVENT_MASK, &mask);
            // xcb buffers requests; unflushed, the frame's moves could go unreported for a while.
            xcb_flush(m_connection);
        }
        m_check.start();
    }

    void check()
    {
        // Returning early here or on a failed reply keeps the last known origin.
        if (!m_window || !m_window->isVisible())
            return;
        const xcb_window_t own = xcb_window_t(m_window->winId());
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Translates the window's own (0, 0) to root coordinates, waiting for the server's answer.
        std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> at(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, own, root, 0, 0), nullptr));
        if (!at)
            return;
        // The server counts device pixels, Qt's widgets logical ones: at a ratio of 2, x = 300
        // becomes 150.
        const qreal scale = m_window->devicePixelRatioF();
        m_origin = QPoint(qRound(at->dst_x / scale), qRound(at->dst_y / scale));
    }

public:
    // Where the window was when the X server was last asked, if it was.
    std::optional<QPoint> origin() const { return m_origin; }

private:
    QPointer<QWidget> m_window;
    xcb_connection_t *m_connection;
    xcb_window_t m_frame = 0;
    std::optional<QPoint> m_origin;
    QTimer m_check;
};

} // namespace

void followPlacement(QWidget *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || followers().contains(window))
        return;
    // The frame is learned only from a reparent event that arrives after this, so follow a window
    // before it is first shown.
    new PlacementFollower(window, x11->connection());
}

QPoint screenPosition(const QWidget *control, QPoint local)
{
    const QWidget *window = control->window();
    const PlacementFollower *follower = followers().value(window);
    const std::optional<QPoint> origin = follower ? follower->origin() : std::nullopt;
    // With the origin at (100, 50) and the point at (10, 20) in the window, the result is (110,
    // 70). Until a first check has succeeded, Qt's own mapping answers.
    return origin ? *origin + control->mapTo(window, local) : control->mapToGlobal(local);
}

} // namespace toolkit
