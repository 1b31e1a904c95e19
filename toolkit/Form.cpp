// The Form: its size and placing, painting, close requests, keys and the tab order of its
// controls.

#include "toolkit/Form.h"

#include "toolkit/Accessible.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"
#include "toolkit/Invoke.h"
#include "toolkit/Timer.h"
#include "toolkit/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

namespace toolkit {

Form::Form(QWidget *parent, const QString &name)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Before any control of the window exists: see installAccessibility.
    installAccessibility();
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // The keys pressed in the window, to show the focus marks from the first on.
    QCoreApplication::instance()->installEventFilter(this);
}

void Form::setColor(const QColor &color)
{
    repaintOnChange(this, m_color, color);
}

void Form::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void Form::showEvent(QShowEvent *event)
{
    // Qt sends this before the window is mapped, so onShow runs before anything shows.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        centreOnScreen();
        followPlacement(this);
        // The window holds the focus until a control takes it: Qt would otherwise give it to
        // the first control of its own chain when the window is activated.
        if (!focusWidget())
            setFocus(Qt::OtherFocusReason);
        callHandler(onShow, this);
    }
    QWidget::showEvent(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    CloseAction action = CloseAction::Free;
    if (!callHandler(onClose, this, action))
        action = CloseAction::None;
    if (action == CloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    // A freed form takes its timers with it: none may tick, and ask to quit again, afterwards.
    for (Timer *timer : findChildren<Timer *>())
        timer->setEnabled(false);
    Application::postQuit();
}

void Form::paintEvent(QPaintEvent *)
{
    const PaintScope scope;
    QPainter painter(this);
    painter.setBrush(m_color);
    callHandler(onPaint, this, painter);
}

void Form::keyPressEvent(QKeyEvent *event)
{
#ifndef Q_OS_WIN
    // Windows turns Alt+F4 into a close request by itself, and so do X11 window managers,
    // which then keep the key; without a window manager the key arrives here.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        close();
        return;
    }
#endif
    QWidget::keyPressEvent(event);
}

void Form::changeEvent(QEvent *event)
{
    // The task bar's and the window list's name for the window, when it is iconic or listed.
    if (event->type() == QEvent::WindowTitleChange)
        setWindowIconText(windowTitle());
    QWidget::changeEvent(event);
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_focusCues) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control ||
                              key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr ||
                              key == Qt::Key_Super_L || key == Qt::Key_Super_R;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!modifier && widget && widget->window() == this) {
            m_focusCues = true;
            for (QWidget *control : findChildren<QWidget *>())
                control->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form::centreOnScreen()
{
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect area = where->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void Form::setTabOrderList(const QList<QWidget *> &controls)
{
    m_tabOrder.clear();
    for (QWidget *control : controls)
        m_tabOrder.append(control);
}

// Our own order rather than Qt's focus chain, which cannot be arranged freely: Qt 6.4 puts
// nothing after the widget that ends its chain.
bool Form::focusNextPrevChild(bool next)
{
    if (m_tabOrder.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype n = m_tabOrder.size();
    const qsizetype at = m_tabOrder.indexOf(focusWidget()); // -1: none of the list
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i =
            at < 0 ? (next ? step - 1 : n - step) : ((at + (next ? step : -step)) % n + n) % n;
        QWidget *control = m_tabOrder[i];
        if (control && control->isEnabled() && control->isVisible() &&
            (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace toolkit
