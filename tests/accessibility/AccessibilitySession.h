#pragma once

// What the screen-reader tests share: an X server of their own with a window manager when one
// is asked for, a private session bus with the accessibility bus on it, and the processes they
// start, which end with the test however it ends.

#include "ScreenTools.h"
#include "XcbTools.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/prctl.h>

namespace e2e {

inline QString systemPython()
{
    // Debian's own: its modules (gi, Atspi, Orca) are the ones the packages install.
    const QString system = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    return system.isEmpty() ? QStandardPaths::findExecutable(u"python3"_s) : system;
}

// A process of the test's that goes with it, however the test ends.
inline std::unique_ptr<QProcess> process(const QProcessEnvironment &env)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return p;
}

inline void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

class AccessibilitySession
{
public:
    ~AccessibilitySession()
    {
        for (auto *p : {m_a11yBus.get(), m_bus.get()})
            if (p)
                stop(*p);
        stopWindowManager(m_windowManager);
    }

    // 0 once everything runs; otherwise the program's exit status (77: skipped for want of a
    // program, which `missing` or the line printed names), after a line that says why.
    int start(QStringList missing)
    {
        const QString launcher = QStandardPaths::findExecutable(
            u"at-spi-bus-launcher"_s, {u"/usr/libexec"_s, u"/usr/lib/at-spi2-core"_s});
        if (XvfbServer::program().isEmpty())
            missing << u"Xvfb (xvfb)"_s;
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            missing << u"xdotool"_s;
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            missing << u"dbus-daemon (dbus-daemon)"_s;
        if (QStandardPaths::findExecutable(u"dbus-send"_s).isEmpty())
            missing << u"dbus-send (dbus-bin)"_s;
        if (launcher.isEmpty())
            missing << u"at-spi-bus-launcher (at-spi2-core)"_s;
        if (!missing.isEmpty()) {
            std::printf("SKIP: the screen reader's test needs %s (tools/setup.sh installs them)\n",
                        qPrintable(missing.join(u", "_s)));
            return kSkipped;
        }

        QString error;
        if (!m_runtime.isValid() ||
            !m_server.start(kScreenSize, m_runtime.filePath(u"xvfb.log"_s), &error)) {
            std::fprintf(stderr, "FAIL: no X server: %s\n", qPrintable(error));
            return 1;
        }
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(u"DISPLAY"_s, m_server.display());
        m_env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        for (const QString &name :
             {u"WAYLAND_DISPLAY"_s, u"XAUTHORITY"_s, u"AT_SPI_BUS_ADDRESS"_s,
              u"QT_QPA_PLATFORMTHEME"_s, u"QT_SCALE_FACTOR"_s, u"QT_SCREEN_SCALE_FACTORS"_s,
              u"QT_ENABLE_HIGHDPI_SCALING"_s, u"QT_ACCESSIBILITY"_s, u"NO_AT_BRIDGE"_s})
            m_env.remove(name);
        // xdotool and the window manager reach the test's own X server.
        qputenv("DISPLAY", m_server.display().toLocal8Bit());
        if (const int failed = startWindowManager(m_windowManager))
            return failed;

        // A session bus of the test's own, and the accessibility bus on it.
        m_bus = process(m_env);
        m_bus->start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (!m_bus->waitForStarted(10000) || !m_bus->waitForReadyRead(10000)) {
            std::fprintf(stderr, "FAIL: no session bus: %s\n",
                         m_bus->readAllStandardError().constData());
            return 1;
        }
        m_env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                     QString::fromLocal8Bit(m_bus->readAllStandardOutput()).trimmed());
        m_a11yBus = process(m_env);
        m_a11yBus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_a11yBus->setStandardOutputFile(QProcess::nullDevice());
        m_a11yBus->start(launcher, {u"--launch-immediately"_s});
        if (!m_a11yBus->waitForStarted(10000)) {
            std::fprintf(stderr, "FAIL: %s does not start\n", qPrintable(launcher));
            return 1;
        }
        // Up once it holds its name; a program asking before would have the bus start another.
        QElapsedTimer waited;
        waited.start();
        bool up = false;
        while (!up && waited.elapsed() < 10000 && m_a11yBus->state() == QProcess::Running) {
            QProcess ask;
            ask.setProcessEnvironment(m_env);
            ask.start(u"dbus-send"_s,
                      {u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                       u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus.NameHasOwner"_s,
                       u"string:org.a11y.Bus"_s});
            up = ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
            if (!up)
                QThread::msleep(50);
        }
        if (!up) {
            std::fprintf(stderr, "FAIL: the accessibility bus did not start\n");
            return 1;
        }
        return 0;
    }

    // For the programs the test starts: the X server, the buses.
    QProcessEnvironment environment() const { return m_env; }

private:
    QTemporaryDir m_runtime;
    XvfbServer m_server;
    QProcess m_windowManager;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_a11yBus;
};

} // namespace e2e
