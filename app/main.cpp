#include "app/DisplayCheck.h"
#include "app/StartupTrace.h"
#include "resources/Pictures.h"
#include "toolkit/Application.h"
#include "window/UnitMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const char *const kHelp =
    "Usage: veltrix [FILE...]\n"
    "Edits the pilot profiles of the game Halvorn: rank, highest mission, medals, passcodes,\n"
    "bonus items and insignia.\n"
    "\n"
    "With no FILE the editor opens the game's profile folder, found through the registry of\n"
    "the Wine or Proton prefix (WINEPREFIX, else ~/.wine, then Steam's Proton prefixes).\n"
    "Named FILEs take the place of that folder.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n";

// --help and --version answer without a display.
std::optional<int> answerOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::fputs("veltrix 2.0\n", stdout);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    StartupTrace::mark("main"); // for the benchmarks only; see StartupTrace.h
    if (const std::optional<int> status = answerOptions(argc, argv))
        return *status;
    if (const QString why = veltrix::missingDisplay(); !why.isEmpty()) {
        std::fprintf(stderr, "veltrix: %s\n", qPrintable(why));
        return 1;
    }
    std::optional<veltrix::PlatformFailureGuard> platformGuard(std::in_place,
                                                               QStringLiteral("veltrix"));
    QApplication qtApp(argc, argv);
    platformGuard.reset();
    // Ties the windows to the desktop entry (taskbar icon, Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(VELTRIX_APP_ID));
    QApplication::setApplicationName(QStringLiteral("veltrix"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    // The window's fonts by the names the game's platform gives them.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    toolkit::Application app;
    app.setIcon(QIcon(veltrix::programIconPath()));

    TFrmMain FrmMain;
    std::vector<std::string> files;
    for (const QString &arg : QApplication::arguments().mid(1))
        files.push_back(QFileInfo(arg).absoluteFilePath().toStdString());
    if (!files.empty())
        FrmMain.setStartupFiles(files);
    StartupTrace::markFirstPaint(&FrmMain, "first-paint");
    StartupTrace::markFirstPaint(FrmMain.PnlEditor, "panel-shown");
    FrmMain.show();
    return QApplication::exec();
}
