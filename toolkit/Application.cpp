#include "toolkit/Application.h"

#include "toolkit/HintLookup.h"
#include "toolkit/Invoke.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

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
    QMessageBox::critical(QApplication::activeWindow(), m_title, message);
}

void Application::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    toolkit::invoke(onHint, this);
}

void Application::updateHint()
{
    updateHintAt(QCursor::pos());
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
