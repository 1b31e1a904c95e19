#include "app/DisplayCheck.h"
#include "app/StartOptions.h"
#include "app/StartingConsole.h"
#include "app/StartupTrace.h"
#include "app/WindowGone.h"
#include "resources/Pictures.h"
#include "toolkit/Application.h"
#include "toolkit/IconFile.h"
#include "window/UnitMain.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QMetaObject>
#include <QThreadPool>

#include <cstdio>
#include <functional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs `then` once the first paint of `widget`, its children's paints and the flush to the
// window system that follows them have all finished.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *widget, std::function<void()> then)
        : QObject(widget), m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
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

int main(int argc, char *argv[])
{
    StartupTrace::mark("main"); // for the benchmarks only; see StartupTrace.h
    // --help, --version and a wrong option are answered before anything needs a display.
    const StartOptions options =
        parseStartOptions(std::vector<std::string>(argv + 1, argv + argc), "2.0");
    if (options.exitCode) {
        useStartingConsole();
        std::fputs(options.out.c_str(), stdout);
        std::fputs(options.err.c_str(), stderr);
        return *options.exitCode;
    }
    if (const QString why = veltrix::missingDisplay(); !why.isEmpty()) {
        std::fprintf(stderr, "veltrix: %s\n", qPrintable(why));
        return 1;
    }
    std::optional<veltrix::PlatformFailureGuard> platformGuard(std::in_place,
                                                               QStringLiteral("veltrix"));
    // The window is frameless and painted on the CPU. Under Wayland, Qt otherwise loads EGL and
    // a GL driver only to learn whether they could draw window decorations (some 50 MB).
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
#ifdef __GLIBC__
    // Every thread that allocates would get a heap arena of its own, whose touched pages stay
    // resident after the thread is done: the registry search's read buffer alone is 256 KB.
    // The editor's few threads (Qt's among them, started from here on) share one heap.
    mallopt(M_ARENA_MAX, 1);
#endif
    QApplication qtApp(argc, argv);
    platformGuard.reset();
    // Ties the windows to the desktop entry (taskbar icon, Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(VELTRIX_APP_ID));
    QApplication::setApplicationName(QStringLiteral("veltrix"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    // The window's fonts by the names the game's platform gives them.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    // Qt's raster engine splits the drawing of a picture of 96 rows or more over the global
    // thread pool, which starts a thread per core, each with a stack and a heap arena of its
    // own, for pictures that one core draws in well under a millisecond. One helper thread
    // draws them the same, pixel for pixel.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    toolkit::Application app;

    TFrmMain FrmMain;
    std::vector<std::string> files;
    // Read again as Qt has decoded them (on Windows from the wide command line), without its
    // own options; the first reading above has already dealt with ours.
    std::vector<std::string> args;
    for (const QString &arg : QApplication::arguments().mid(1))
        args.push_back(arg.toStdString());
    for (const std::string &file : parseStartOptions(args, "2.0").files)
        files.push_back(QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString());
    if (!files.empty())
        FrmMain.setStartupFiles(files);
    // Handing the icon's four sizes to the window system takes a few milliseconds: they follow
    // the first frame instead of delaying it (installed first, so its filter runs last). The
    // embedded pictures have all been read by then.
    new AfterFirstPaint(&FrmMain, [&app] {
        app.setIcon(toolkit::iconFromFile(veltrix::programIconPath()));
        veltrix::releaseEmbeddedFiles();
    });
    StartupTrace::markFirstPaint(&FrmMain, "first-paint");
    StartupTrace::markFirstPaint(FrmMain.PnlEditor, "panel-shown");
    FrmMain.show();
    quitWhenWindowDestroyed(FrmMain);
    return QApplication::exec();
}
