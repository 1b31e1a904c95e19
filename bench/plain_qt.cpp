// The floors of any Qt Widgets window: a frameless 400 x 300 QWidget with nothing in it, or
// (--text) the same showing one line of text in the editor's label font, "Arial" 12 px. The
// benchmarks start it beside veltrix and read the same start-up trace from it.

#include "app/StartupTrace.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    StartupTrace::mark("main");
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(400, 300);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        auto *label = new QLabel(QStringLiteral("Veltrix 2.0: pilot profiles of Halvorn"), &window);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(12);
        label->setFont(font);
        label->move(8, 8);
    }
    // Centred as the editor is, so that the pointer path of the idle figures crosses both alike.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());
    StartupTrace::markFirstPaint(&window, "first-paint");
    window.show();
    return QApplication::exec();
}
