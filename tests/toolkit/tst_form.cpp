// The Form: its first show, centring, close actions and requests, and its paint handler's brush.

#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "SystemInput.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>
#include <stdexcept>

using namespace toolkit;

// Runs real Form windows under an Application made anew for each test. Its quit action and error
// reporter are replaced by a counter and a list, so a closing form can be observed without ending
// the test process. Each test installs its handlers as lambdas, drives the form through show(),
// close(), window-system events or grab(), and then compares what the handlers recorded with the
// state of the window.
class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onShowRunsOnceBeforeTheWindowAppears();
    void firstShowCentresTheFixedWindow();
    void closeActionNoneKeepsTheWindow();
    void closeActionFreeClosesAndEndsTheProgram();
    void windowSystemCloseRequests();
    void throwingCloseHandlerKeepsTheWindow();
    void paintHandlerGetsTheWindowColourAsBrush();

private:
    std::unique_ptr<Application> m_app;
    int m_quits = 0;
    QStringList m_errors;
};

void TestForm::init()
{
    m_app = std::make_unique<Application>();
    // One TestForm object serves all the tests, so counts and messages left by the previous one
    // have to go.
    m_quits = 0;
    m_errors.clear();
    m_app->setQuitAction([this] { ++m_quits; });
    m_app->setErrorReporter([this](const QString &message) { m_errors.append(message); });
}

void TestForm::cleanup()
{
    m_app.reset();
}

void TestForm::onShowRunsOnceBeforeTheWindowAppears()
{
    Form form(nullptr, QStringLiteral("FrmMain"));
    form.setClientSize(400, 300);
    int shows = 0;
    // Starts as true, so that only a handler that runs while the window is not yet visible can
    // clear it.
    bool onScreen = true;
    form.onShow = [&](QObject *sender) {
        QCOMPARE(sender, &form);
        ++shows;
        // Before the first show the native window may not exist; a null handle counts as not on
        // screen.
        onScreen = form.windowHandle() && form.windowHandle()->isVisible();
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(shows, 1);
    QVERIFY(!onScreen);
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(shows, 1);
}

void TestForm::firstShowCentresTheFixedWindow()
{
    Form form;
    form.setClientSize(400, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect screen = form.screen()->geometry();
    // Centred on the whole screen, not on its available part: on a screen of 800 x 600 at the
    // origin the form lands at (200, 150).
    QCOMPARE(form.geometry(), QRect(screen.x() + (screen.width() - 400) / 2,
                                    screen.y() + (screen.height() - 300) / 2, 400, 300));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(form.minimumSize(), QSize(400, 300));
    QCOMPARE(form.maximumSize(), QSize(400, 300));
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form.testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(!form.autoFillBackground());
}

void TestForm::closeActionNoneKeepsTheWindow()
{
    Form form;
    int requests = 0;
    form.onClose = [&](QObject *sender, Form::CloseAction &action) {
        QCOMPARE(sender, &form);
        // The action arrives as Free, so a handler that leaves it alone lets the form close, as
        // the next test does.
        QCOMPARE(action, Form::CloseAction::Free);
        ++requests;
        action = Form::CloseAction::None;
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.close());
    QCOMPARE(requests, 1);
    QVERIFY(form.isVisible());
    QCoreApplication::processEvents(); // a posted quit would run here
    QCOMPARE(m_quits, 0);
}

void TestForm::closeActionFreeClosesAndEndsTheProgram()
{
    Form form;
    int requests = 0;
    form.onClose = [&](QObject *, Form::CloseAction &) { ++requests; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.close());
    QCOMPARE(requests, 1);
    QVERIFY(!form.isVisible());
    // Waits in the event loop, since the quit may come after close() has returned.
    QTRY_COMPARE(m_quits, 1);
}

void TestForm::windowSystemCloseRequests()
{
    Form form;
    int requests = 0;
    form.onClose = [&](QObject *, Form::CloseAction &action) {
        ++requests;
        // Refusing each request keeps the form open for the ones that follow.
        action = Form::CloseAction::None;
    };
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // What the platform sends for the window manager's close (X11 WM_DELETE_WINDOW).
    QCloseEvent request;
    // Sent to the native window rather than to the form, so that it takes the way through Qt that
    // a platform's request takes.
    QCoreApplication::sendEvent(form.windowHandle(), &request);
    QCOMPARE(requests, 1);
    QVERIFY(form.isVisible());

    // Alt+F4: one request, whether the system makes it (Windows) or the key arrives here
    // without a window manager to turn it into that request.
    systeminput::pressAltF4(&form);
    QTRY_COMPARE(requests, 2);
    // Time for a second request from the same key press to arrive; the count has to stay at 2.
    QTest::qWait(100);
    QCOMPARE(requests, 2);
    // F4 without Alt is an ordinary key and asks for no close.
    QTest::keyClick(&form, Qt::Key_F4);
    QCOMPARE(requests, 2);
}

void TestForm::throwingCloseHandlerKeepsTheWindow()
{
    Form form;
    form.onClose = [](QObject *, Form::CloseAction &action) {
        // Free is set before the throw, so a form that looked only at the action would close; the
        // exception has to outweigh it.
        action = Form::CloseAction::Free;
        throw std::runtime_error("close failed");
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(m_errors, QStringList{QStringLiteral("close failed")});
}

void TestForm::paintHandlerGetsTheWindowColourAsBrush()
{
    Form form;
    form.setClientSize(20, 10);
    form.setColor(QColor(0, 0, 128));
    QColor brush;
    form.onPaint = [&](QObject *, QPainter &painter) {
        brush = painter.brush().color();
        painter.fillRect(QRect(0, 0, 20, 10), painter.brush());
    };
    // grab() paints the form into a pixmap without showing it, and the handler runs during that
    // call.
    const QImage image = form.grab().toImage();
    QCOMPARE(brush, QColor(0, 0, 128));
    // The last pixel of 20 x 10, which shows that the fill reached the far corner.
    QCOMPARE(image.pixel(19, 9), qRgb(0, 0, 128));
}

QTEST_MAIN(TestForm)
#include "tst_form.moc"
