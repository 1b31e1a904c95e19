#pragma once

// An X server of the test's own (Xvfb), for the end-to-end tests.

#include <QSize>
#include <QString>

#include <sys/types.h>

// An X server of the test's own: Xvfb on the first free display number, which it picks itself.
// The server ends with this object, and also when the test program dies without a clean-up, so
// no Xvfb is ever left behind. Start it before the QGuiApplication that is to connect to it.
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // The path of Xvfb on PATH, or empty.
    [[nodiscard]] static QString program();

    // Starts Xvfb with one 24-bit screen; its messages go to `logFile`. On failure returns
    // false and says why in `error`.
    [[nodiscard]] bool start(QSize screen, const QString &logFile, QString *error);
    // ":N", or empty before a successful start.
    [[nodiscard]] QString display() const;

private:
    void stop();

    pid_t m_pid = -1;
    int m_display = -1;
};
