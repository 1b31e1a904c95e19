// The floor for any Qt editor: a frameless 400 x 300 window that paints two pictures (the two
// halves of the editor's title picture) and nothing else. The benchmarks start it beside
// veltrix and read the same start-up trace from it.

#include "app/StartupTrace.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class MinimalWindow : public QWidget
{
public:
    MinimalWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
          m_left(QStringLiteral(":/pictures/ImgLeft.bmp")),
          m_right(QStringLiteral(":/pictures/ImgRight.bmp"))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(400, 300);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(0, 0, m_left);
        painter.drawImage(111, 0, m_right);
    }

private:
    QImage m_left;
    QImage m_right;
};

} // namespace

int main(int argc, char *argv[])
{
    StartupTrace::mark("main");
    QApplication app(argc, argv);
    MinimalWindow window;
    // Centred as the editor is, so that the pointer path of the idle figures crosses both alike.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());
    StartupTrace::markFirstPaint(&window, "first-paint");
    window.show();
    return QApplication::exec();
}
