#pragma once

// What the end-to-end tests share: the X session they start in, the profile they open, where the
// editor's controls lie in its window, real X input through xdotool, and looks at the screen's
// pixels.

#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Runs a helper that checks with QVERIFY and leaves the test function when it failed.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

namespace e2e {

using namespace Qt::StringLiterals;

inline constexpr int kSkipped = 77; // the tests' SKIP_RETURN_CODE
inline const QSize kScreenSize(640, 480);

inline constexpr QRgb kLime = qRgb(0, 255, 0);
inline constexpr QRgb kButtonFace = qRgb(192, 192, 192);
inline constexpr QRgb kBlue = qRgb(0, 0, 255);

// Places on the editor panel, which sits at (2, 2) in the window, in window coordinates.
constexpr QRect onPanel(int x, int y, int w, int h)
{
    return {x + 2, y + 2, w, h};
}
inline constexpr QRect kBitBtnSave = onPanel(60, 2, 57, 29);
inline constexpr QRect kBitBtnSaveAs = onPanel(117, 2, 58, 29);
inline constexpr QRect kBitBtnQuit = onPanel(233, 2, 57, 29);
inline constexpr QRect kButtonBar = onPanel(2, 2, 288, 29);
inline constexpr QRect kSpdBtnNameL = onPanel(3, 33, 23, 23);
inline constexpr QRect kLblName = onPanel(34, 36, 224, 17);
inline constexpr QRect kSpdBtnNameR = onPanel(266, 33, 23, 23);
inline constexpr QRect kShpWeb = onPanel(338, 61, 13, 13);
inline constexpr QRect kSpdBtnRankR = onPanel(370, 245, 23, 23);
inline constexpr QRect kShpHint = onPanel(92, 273, 302, 21);
// The status label's box without its last row, which the rectangle's rim crosses.
inline constexpr QRect kStatusText = onPanel(97, 275, 296, 18);
// Award cell (c, r): 39 x 38 pixels and a 1-pixel line, the grid's top left at (91, 60).
constexpr QRect awardCell(int c, int r)
{
    return onPanel(91 + c * 40, 60 + r * 39, 39, 38);
}

// The X session an end-to-end test program runs in, made before its QGuiApplication: an X
// server and a runtime folder of the program's own, and an environment that sends Qt there.
class TestSession
{
public:
    // 0 once the session stands; otherwise the program's exit status (kSkipped when Xvfb or
    // xdotool is missing), after a line that says why. Xvfb's messages go to `logFile`.
    int start(const QString &logFile)
    {
        if (XvfbServer::program().isEmpty() ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty()) {
            std::printf("SKIP: the end-to-end tests need Xvfb and xdotool (tools/setup.sh "
                        "installs them)\n");
            return kSkipped;
        }
        QDir().mkpath(QFileInfo(logFile).path());
        QString error;
        if (!m_runtime.isValid() || !m_server.start(kScreenSize, logFile, &error)) {
            std::fprintf(stderr, "FAIL: no X server for the end-to-end tests: %s\n",
                         qPrintable(error));
            return 1;
        }
        qputenv("DISPLAY", m_server.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XAUTHORITY");
        return 0;
    }

private:
    // The test program's own runtime folder; the editor gets one in each fixture.
    QTemporaryDir m_runtime;
    XvfbServer m_server;
};

// A profile of `size` bytes, every one known: a fixed pattern with the pilot "Kestrel" (its
// length at 3, the name at 4 to 22), rank 3 (it can step up) at 49 and highest mission 5 at 50.
inline QByteArray kestrelProfile(int size)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + 11) & 0xFF);
    const QByteArray name = "Kestrel";
    bytes[3] = char(name.size());
    bytes.replace(4, 19, name + QByteArray(19 - name.size(), '\0'));
    bytes[49] = 3;
    bytes[50] = 5;
    return bytes;
}

struct CommandResult
{
    bool ok = false;
    QString output;
};

inline CommandResult xdotool(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"xdotool"_s, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {false, u"xdotool %1 did not finish"_s.arg(args.join(u' '))};
    }
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, out};
}

// Where a window is on the screen, as xdotool finds it; empty when it cannot.
inline QRect windowGeometry(const QString &id)
{
    const CommandResult geometry = xdotool({u"getwindowgeometry"_s, u"--shell"_s, id});
    if (!geometry.ok)
        return {};
    QMap<QString, int> values;
    for (const QString &line : geometry.output.split(u'\n')) {
        const QStringList pair = line.split(u'=');
        if (pair.size() == 2)
            values[pair[0]] = pair[1].toInt();
    }
    return {values.value(u"X"_s), values.value(u"Y"_s), values.value(u"WIDTH"_s),
            values.value(u"HEIGHT"_s)};
}

inline QImage grabScreen(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// How much of `area` in `image` has exactly the colour `colour`, from 0 to 1.
inline double share(const QImage &image, const QRect &area, QRgb colour)
{
    int same = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            same += (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
    return double(same) / double(area.width() * area.height());
}

// The share of the 1-pixel outline of `rect` in `colour`.
inline double outlineShare(const QImage &image, const QRect &rect, QRgb colour)
{
    int same = 0, all = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y : {rect.top(), rect.bottom()}) {
            same += (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
            ++all;
        }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y)
        for (int x : {rect.left(), rect.right()}) {
            same += (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
            ++all;
        }
    return double(same) / all;
}

// The status line's lime rectangle and the grey faces of the button bar: the intro is over.
inline bool showsEditorPanel(const QImage &frame)
{
    return frame.size() == QSize(400, 300) && outlineShare(frame, kShpHint, kLime) > 0.95 &&
           share(frame, kButtonBar, kButtonFace) > 0.3;
}

} // namespace e2e
