#include "app/StartupTrace.h"
#include "resources/Pictures.h"
#include "toolkit/Application.h"
#include "window/UnitMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>

#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    StartupTrace::mark("main"); // for the benchmarks only; see StartupTrace.h
    // The window is frameless and painted on the CPU. Under Wayland, Qt otherwise loads EGL and
    // a GL driver only to learn whether they could draw window decorations (some 50 MB).
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    QApplication qtApp(argc, argv);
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
