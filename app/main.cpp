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
#include <QFileInfo>
#include <QFont>
#include <QThreadPool>

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>
#include <string>
#include <vector>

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
    app.setIcon(toolkit::iconFromFile(veltrix::programIconPath()));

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
    StartupTrace::markFirstPaint(&FrmMain, "first-paint");
    StartupTrace::markFirstPaint(FrmMain.PnlEditor, "panel-shown");
    FrmMain.show();
    quitWhenWindowDestroyed(FrmMain);
    return QApplication::exec();
}
