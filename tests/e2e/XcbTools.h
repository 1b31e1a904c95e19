#pragma once

// What the end-to-end tests ask the X server directly: whether a window manager runs, and a
// window's properties; and the window manager a test program starts on its display.

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/prctl.h>

namespace e2e {

struct XcbDisconnect
{
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<class T> using Reply = std::unique_ptr<T, FreeReply>;
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

inline xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The bytes of a window's property (any type), empty when it has none.
inline QByteArray windowProperty(xcb_window_t window, const char *name)
{
    XcbConnection c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return {};
    Reply<xcb_get_property_reply_t> value(
        xcb_get_property_reply(c.get(),
                               xcb_get_property(c.get(), 0, window, internAtom(c.get(), name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    if (!value)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(value.get())),
                      xcb_get_property_value_length(value.get()));
}

// Waits until a window manager has taken over the screen: it then names its check window in
// the root window's _NET_SUPPORTING_WM_CHECK.
inline bool waitForWindowManager(int timeoutMs)
{
    XcbConnection c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return false;
    const xcb_atom_t atom = internAtom(c.get(), "_NET_SUPPORTING_WM_CHECK");
    if (atom == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        Reply<xcb_get_property_reply_t> check(xcb_get_property_reply(
            c.get(), xcb_get_property(c.get(), 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (check && xcb_get_property_value_length(check.get()) == 4)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The window manager named in VELTRIX_E2E_WINDOW_MANAGER (none when it is empty), started on
// the test's display and ended with the test program. 0 once it runs (or none is wanted),
// otherwise the program's exit status after a line that says why (77 when it is not installed).
inline int startWindowManager(QProcess &process)
{
    const QString manager = qEnvironmentVariable("VELTRIX_E2E_WINDOW_MANAGER");
    if (manager.isEmpty())
        return 0;
    const QString program = QStandardPaths::findExecutable(manager);
    if (program.isEmpty()) {
        std::printf("SKIP: the window manager %s is not installed (tools/setup.sh installs it)\n",
                    qPrintable(manager));
        return 77;
    }
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, {});
    if (!process.waitForStarted(10000) || !waitForWindowManager(10000)) {
        std::fprintf(stderr, "FAIL: the window manager %s did not start\n", qPrintable(manager));
        return 1;
    }
    return 0;
}

inline void stopWindowManager(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
}

} // namespace e2e
