// The editor's start: its options, the application, the one window, and the icon after the
// first frame.

#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/StartOptions.h"
#include "app/StartingConsole.h"
#include "app/StartupTrace.h"
#include "app/WindowGone.h"
#include "platform/ConsoleOut.h"
#include "platform/FirstInOrder.h"
#include "platform/RunningMark.h"
#include "resources/Pictures.h"
#include "toolkit/Application.h"
#include "toolkit/FirstPaint.h"
#include "toolkit/IconFile.h"
#include "toolkit/QtTranslations.h"
#include "veltrix/BuildInfo.h"
#include "window/UnitMain.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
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
        parseStartOptions(veltrix::commandLineArguments(argc, argv), VELTRIX_VERSION);
    if (options.exitCode) {
        useStartingConsole();
        veltrix::writeText(stdout, options.out);
        veltrix::writeText(stderr, options.err);
        return *options.exitCode;
    }
    if (const QString why = veltrix::missingDisplay(); !why.isEmpty()) {
        std::fprintf(stderr, "veltrix: %s\n", qPrintable(why));
        return 1;
    }
    // Seen by the Windows installer and uninstaller, which ask for the editor to be closed.
    const veltrix::RunningMark running(VELTRIX_APP_ID);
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
    // Relative names mean the folder the program was started in, whatever changes it later.
    std::vector<std::string> files;
    for (const std::string &file : options.files)
        files.push_back(veltrix::absolutePath(file));
    // Qt sees its own options and nothing else: not the files, not what follows "--".
    veltrix::QtCommandLine qtCommandLine(argc > 0 ? argv[0] : nullptr, options.qtOptions);
    QApplication qtApp(qtCommandLine.argc(), qtCommandLine.argv());
    platformGuard.reset();
    // Ties the windows to the desktop entry (taskbar icon, Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(VELTRIX_APP_ID));
    // Also the class of the window (WM_CLASS "veltrix", "Veltrix"), which task switchers show.
    QApplication::setApplicationName(QStringLiteral("Veltrix"));
    QApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));
    // The window's fonts by the names the game's platform gives them.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // Qt's dialogs and the buttons of its message boxes speak the user's language.
    toolkit::installQtTranslations(QLocale());

    // Qt's raster engine splits the drawing of a picture of 96 rows or more over the global
    // thread pool, which starts a thread per core, each with a stack and a heap arena of its
    // own, for pictures that one core draws in well under a millisecond. One helper thread
    // draws them the same, pixel for pixel.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The start-up search reads the registry files of Steam's prefixes on the cores the GUI
    // thread leaves it.
    veltrix::keepCoresFromSearches(1);

    toolkit::Application app;

    TFrmMain FrmMain;
    if (!files.empty())
        FrmMain.setStartupFiles(files);
    // Handing the icon's sizes to the window system takes a few milliseconds: they follow the
    // first frame instead of delaying it (asked for first, so it runs last). The embedded
    // pictures have all been read by then. Up to 64 pixels: a window's icon is drawn no larger
    // (Windows' shell takes the large ones from the program's resources, Linux desktops from
    // the theme's icons), and the 256-pixel picture would cost a PNG decoding and a quarter of
    // a megabyte at the peak.
    toolkit::afterFirstPaint(&FrmMain, [&app] {
        app.setIcon(toolkit::iconFromFile(veltrix::programIconPath(), 64));
        veltrix::releaseEmbeddedFiles();
    });
    StartupTrace::markFirstPaint(&FrmMain, "first-paint");
    StartupTrace::markFirstPaint(FrmMain.editorPanel(), "panel-shown");
    FrmMain.show();
    quitWhenWindowDestroyed(FrmMain);
    return QApplication::exec();
}
