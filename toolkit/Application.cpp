// The toolkit's application object: title, icon, the error, notice and question handlers, and
// the hint worked out anew whenever the event loop is about to wait.

#include "toolkit/Application.h"

#include "toolkit/HintLookup.h"
#include "toolkit/Invoke.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace toolkit {

namespace {
Application *theInstance = nullptr;
}

Application::Application(QObject *parent) : QObject(parent)
{
    Q_ASSERT_X(!theInstance, "toolkit::Application", "only one application object may exist");
    theInstance = this;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &Application::updateHint);
    // The pointer's place comes from the events the windows get anyway: asking the window
    // system for it on every pass would cost a round trip to the X server each time.
    if (QCoreApplication *core = QCoreApplication::instance())
        core->installEventFilter(this);
}

Application::~Application()
{
    if (theInstance == this)
        theInstance = nullptr;
}

Application *Application::instance()
{
    return theInstance;
}

void Application::setTitle(const QString &title)
{
    m_title = title;
    QGuiApplication::setApplicationDisplayName(title);
}

void Application::setIcon(const QIcon &icon)
{
    m_icon = icon;
    QGuiApplication::setWindowIcon(icon);
}

void Application::setErrorReporter(ErrorReporter reporter)
{
    m_reporter = std::move(reporter);
}

void Application::showError(const QString &message)
{
    if (m_reporter) {
        m_reporter(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, m_title, message, QMessageBox::Ok,
                    QApplication::activeWindow());
    const QPointer<QWidget> before = m_errorBox;
    m_errorBox = &box;
    box.exec();
    m_errorBox = before;
}

void Application::withdrawError()
{
    if (m_reporter) {
        if (m_withdrawer)
            m_withdrawer();
        return;
    }
    if (m_errorBox)
        m_errorBox->close();
}

void Application::setErrorWithdrawer(std::function<void()> withdrawer)
{
    m_withdrawer = std::move(withdrawer);
}

void Application::setNoticeReporter(ErrorReporter reporter)
{
    m_noticeReporter = std::move(reporter);
}

void Application::showNotice(const QString &message)
{
    if (m_noticeReporter) {
        m_noticeReporter(message);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), m_title, message);
}

void Application::setAsker(Asker asker)
{
    m_asker = std::move(asker);
}

bool Application::ask(const QString &question)
{
    if (m_asker)
        return m_asker(question);
    return QMessageBox::question(QApplication::activeWindow(), m_title, question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void Application::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    callHandler(onHint, this);
}

void Application::updateHint()
{
    ++m_hintPasses;
    const QString pointer = m_pointerInside && m_pointerWindow
                                ? longHint(hintOf(controlAt(m_pointerWindow, m_pointer)))
                                : QString();
    const bool pointerMoved = m_pointerHint != pointer;
    m_pointerHint = pointer;
    QWidget *focus = m_focusMoved ? QApplication::focusWidget() : nullptr;
    m_focusMoved = false;
    if (focus)
        setHint(longHint(hintOf(focus)));
    else if (pointerMoved)
        setHint(pointer);
}

void Application::followFocus()
{
    m_focusMoved = true;
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window)
        return focusFilter(watched, event) || QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
        // The position in the window's own coordinates, as the window system gave it.
        m_pointerWindow = window;
        m_pointer = static_cast<QSinglePointEvent *>(event)->position().toPoint();
        m_pointerInside = true;
        break;
    case QEvent::Leave:
        if (window == m_pointerWindow)
            m_pointerInside = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool Application::focusFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        followFocus();
    return false;
}

void Application::updateHintAt(const QPoint &global)
{
    ++m_hintPasses;
    setHint(longHint(hintOf(controlAt(global))));
}

void Application::postQuit()
{
    QPointer<Application> app = theInstance;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [app] {
            if (app)
                app->runQuit();
            else
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void Application::setQuitAction(QuitAction action)
{
    m_quit = std::move(action);
}

void Application::runQuit()
{
    if (m_quit)
        m_quit();
    else
        QCoreApplication::exit(0);
}

} // namespace toolkit
