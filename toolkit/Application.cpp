// The toolkit's application object: title, icon, the error, notice and question handlers, and
// the hint worked out anew whenever the event loop is about to wait.

#include "toolkit/Application.h"

#include "toolkit/DialogPlace.h"
#include "toolkit/HintLookup.h"
#include "toolkit/Invoke.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace toolkit {

namespace {
Application *theInstance = nullptr;

// Set on a dialog's window from its showing until it is first on the screen, when its frame is
// known and it is centred once more.
const char kPlacing[] = "veltrix_placing";

// The window a message belongs to: the dialog in front (a file dialog asks its own questions),
// else the active window, else the program's window. A message box without one is left to the
// window manager, which puts it anywhere (openbox: the screen's top left, when the editor has
// not been given the focus).
QWidget *messageOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    return nullptr;
}

// The top-level dialog whose window is `window`, if it is one.
QDialog *dialogOf(const QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return qobject_cast<QDialog *>(widget);
    return nullptr;
}

// Every dialog, ours and Qt's own (a file dialog's question), opens centred on the window it
// belongs to: placed when it is about to show, and again once the window system has framed it.
void placeDialog(QWindow *window, QEvent::Type type)
{
    if (type == QEvent::Expose && (!window->isExposed() || !window->property(kPlacing).toBool()))
        return;
    QDialog *dialog = dialogOf(window);
    if (!dialog)
        return;
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : messageOwner();
    if (owner == dialog)
        owner = nullptr;
    window->setProperty(kPlacing, type == QEvent::Show);
    centreOn(*dialog, owner, type == QEvent::Expose);
}
} // namespace

Application::Application(QObject *parent) : QObject(parent)
{
    Q_ASSERT_X(!theInstance, "toolkit::Application", "only one application object may exist");
    theInstance = this;
    // The dispatcher exists only once the QCoreApplication does. Made earlier, this object would
    // get neither hint passes nor events.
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
    // Only the registered object clears the pointer.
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
                    messageOwner());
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
    QMessageBox::information(messageOwner(), m_title, message);
}

void Application::setAsker(Asker asker)
{
    m_asker = std::move(asker);
}

bool Application::ask(const QString &question)
{
    if (m_asker)
        return m_asker(question);
    return QMessageBox::question(messageOwner(), m_title, question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void Application::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    // Stored before the handler runs, so that the handler reads the new text from hint(), and
    // setting the same text again from within it ends at once.
    m_hint = hint;
    callHandler(onHint, this);
}

void Application::updateHint()
{
    ++m_hintPasses;
    // Empty when the pointer has left or its window is gone, so leaving a control for the outside
    // clears its hint.
    const QString pointer = m_pointerInside && m_pointerWindow
                                ? longHint(hintOf(controlAt(m_pointerWindow, m_pointer)))
                                : QString();
    // The stored hint starts as no value at all, so the first pass counts as a move even when the
    // hint is empty.
    const bool pointerMoved = m_pointerHint != pointer;
    m_pointerHint = pointer;
    QWidget *focus = m_focusMoved ? QApplication::focusWidget() : nullptr;
    // Cleared even if no widget has the focus; the pointer then decides as usual.
    m_focusMoved = false;
    // The focus wins over a pointer that moved in the same pass. With the pointer resting on A,
    // Tab to B shows B's hint; later passes find the pointer's hint unchanged and leave it, until
    // the pointer reaches C with a hint of its own.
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
    case QEvent::Show:
    case QEvent::Expose:
        if (!event->spontaneous() || event->type() == QEvent::Expose)
            placeDialog(window, event->type());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool Application::focusFilter(QObject *watched, QEvent *event)
{
    // A key acts on the control that has the focus, whose hint may change with it (the view
    // button's): the status line tells of the focused control again, not of the pointer's.
    // (Space clicks a button as it is released.)
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType() && !static_cast<QKeyEvent *>(event)->text().isEmpty())
        followFocus();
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
    // Leaves the stored pointer hint alone, so updateHint goes on comparing with its own last
    // pass.
    setHint(longHint(hintOf(controlAt(global))));
}

void Application::postQuit()
{
    // The object may be destroyed before the queued call runs; the guarded pointer then turns null
    // and the loop ends with code 0.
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
    // An empty action brings back the plain exit.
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
