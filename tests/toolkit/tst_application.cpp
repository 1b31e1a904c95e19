// The toolkit's application object: handlers' errors reported (after a paint), title and icon,
// the hint handler, and a posted quit.

#include "WhenModal.h"
#include "toolkit/Application.h"
#include "toolkit/BitBtn.h"
#include "toolkit/Form.h"
#include "toolkit/Invoke.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Timer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

using namespace toolkit;
using namespace Qt::StringLiterals;

// Runs the toolkit's Application with a fresh instance for each test, whose reporter collects
// messages in a list instead of opening a box. Handlers are made to throw from clicks, timer ticks
// and paints, and the tests then check which texts reach the list and when. Tests of the real
// message boxes clear that reporter first and must arrange for the box to be closed before they
// open it, since the opening call returns only once the box is gone. The rest checks title, icon,
// hint changes and a quit that waits for the event loop.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void throwingHandlerReachesTheReporter();
    void loopGoesOnAfterAnError();
    void errorsInPaintAreReportedAfterThePaint();
    void defaultReporterShowsABoxTitledWithTheTitle();
    void messagesOpenOnTheWindow_data();
    void messagesOpenOnTheWindow();
    void titleAndIcon();
    void onHintRunsOnlyWhenTheHintChanges();
    void postedQuitRunsFromTheLoop();

private:
    Application *m_app = nullptr;
    QStringList m_errors;
};

void TestApplication::init()
{
    m_app = new Application;
    m_errors.clear();
    m_app->setErrorReporter([this](const QString &message) { m_errors.append(message); });
}

// Runs after a failed test too, so the next init() does not create its Application beside a
// leftover one.
void TestApplication::cleanup()
{
    delete m_app;
    m_app = nullptr;
}

void TestApplication::throwingHandlerReachesTheReporter()
{
    BitBtn button(nullptr, QStringLiteral("BitBtnOpen"));
    button.onClick = [](QObject *) {
        throw std::runtime_error("Cannot open file C:\\Halvorn\\Player_01.sav");
    };
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(m_errors, QStringList{QStringLiteral("Cannot open file C:\\Halvorn\\Player_01.sav")});

    // UTF-8 text of the core survives; other exceptions are caught too.
    button.onClick = [](QObject *) { throw std::runtime_error("Zentaria\xC2\xA9"); };
    // The bytes C2 A9 are the UTF-8 form of U+00A9, so the message must be decoded as UTF-8 to
    // give one character, not two.
    button.click();
    // An int carries no what() text, so only a non-empty message can be expected.
    button.onClick = [](QObject *) { throw 42; };
    button.click();
    QCOMPARE(m_errors.size(), 3);
    QCOMPARE(m_errors[1], QStringLiteral("Zentaria\u00A9"));
    QVERIFY(!m_errors[2].isEmpty());

    std::function<void(int)> handler = [](int) {};
    // The result tells whether the handler finished without throwing: true here, false for the
    // next one, whose 7 arrives as the message "7".
    QVERIFY(toolkit::callHandler(handler, 1));
    handler = [](int n) { throw std::logic_error(std::to_string(n)); };
    QVERIFY(!toolkit::callHandler(handler, 7));
    QCOMPARE(m_errors.last(), QStringLiteral("7"));
    // An empty std::function counts as success, so callers need not test whether a handler is set.
    QVERIFY(toolkit::callHandler(std::function<void()>()));
    QVERIFY(!toolkit::callHandler([] { throw std::runtime_error("any callable"); }));
    QCOMPARE(m_errors.last(), QStringLiteral("any callable"));
}

void TestApplication::loopGoesOnAfterAnError()
{
    Timer timer;
    int ticks = 0;
    timer.onTimer = [&](QObject *) {
        ++ticks;
        throw std::runtime_error("tick " + std::to_string(ticks));
    };
    timer.setInterval(5);
    timer.setEnabled(true);
    // Needs the loop to keep delivering ticks after the first throw; with the timer then stopped,
    // one message per tick must have been collected.
    QTRY_VERIFY(ticks >= 3);
    timer.setEnabled(false);
    QCOMPARE(m_errors.size(), ticks);
    QCOMPARE(m_errors.first(), QStringLiteral("tick 1"));
}

void TestApplication::errorsInPaintAreReportedAfterThePaint()
{
    Form form;
    form.setClientSize(20, 10);
    form.onPaint = [](QObject *, QPainter &) { throw std::runtime_error("paint failed"); };
    StringGrid grid;
    // Throws for a single cell, so however many cells the grid draws, one message is expected from
    // it.
    grid.onDrawCell = [](QObject *, int col, int row, const QRect &, const StringGrid::DrawState &,
                         QPainter &) {
        if (col == 1 && row == 0)
            throw std::runtime_error("cell failed");
    };
    form.grab();
    grid.grab();
    QVERIFY(m_errors.isEmpty()); // no message box while a painter is active
    // Waiting runs the event loop, which delivers the held messages in the order of the two grabs.
    QTRY_COMPARE(m_errors,
                 (QStringList{QStringLiteral("paint failed"), QStringLiteral("cell failed")}));
}

void TestApplication::defaultReporterShowsABoxTitledWithTheTitle()
{
    // An empty reporter brings back the default one, which opens a message box.
    m_app->setErrorReporter({});
    m_app->setTitle(QStringLiteral("Veltrix 2.0"));
    QString title, text;
    // Queued before reportError(), because the box runs its own event loop inside that call; the
    // timer fires there, reads the box and closes it.
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    reportError(QStringLiteral("Cannot open file"));
    QCOMPARE(title, QStringLiteral("Veltrix 2.0"));
    QCOMPARE(text, QStringLiteral("Cannot open file"));
}

void TestApplication::messagesOpenOnTheWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("error") << 0;
    QTest::newRow("notice") << 1;
    QTest::newRow("question") << 2;
}

// A message belongs to the program's window even when that window is not the active one (a
// window manager may give it no focus): the window is its parent, which keeps the message above
// it and lets a Wayland compositor place it there, and it opens centred on it.
void TestApplication::messagesOpenOnTheWindow()
{
    QFETCH(int, kind);
    m_app->setErrorReporter({});
    Form form;
    form.setClientSize(400, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Well off the middle of the screen, so a box centred on the screen instead of the window
    // would normally miss the tolerance of 2 pixels below.
    form.move(form.screen()->availableGeometry().topLeft() + QPoint(37, 45)); // not centred
    QApplication::setActiveWindow(nullptr);
    QTRY_VERIFY(!QApplication::activeWindow());

    QWidget *parent = nullptr;
    QWindow *transient = nullptr;
    QRect placed;
    // Set up before the message opens, as the calls below block until done() ends the box.
    whenmodal::whenModal(this, [&](QWidget *box) {
        parent = box->parentWidget();
        // Without a native window the pointer stays null and the comparison with the form's window
        // fails.
        transient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        (void)QTest::qWaitForWindowExposed(box);
        // Read only after the wait, when the box has been shown and placed.
        placed = box->frameGeometry();
        // Answering No makes ask() return false; for the error and the notice it merely closes the
        // box.
        static_cast<QDialog *>(box)->done(QMessageBox::No);
    });
    if (kind == 0)
        m_app->showError(u"Cannot open file"_s);
    else if (kind == 1)
        m_app->showNotice(u"It does not look like a profile."_s);
    else
        QVERIFY(!m_app->ask(u"Save all the same?"_s));
    QCOMPARE(parent, &form);
    QCOMPARE(transient, form.windowHandle());
    // Qt places windows where the window system lets it; Wayland's compositor does it itself.
    if (QGuiApplication::platformName() != u"wayland"_s)
        QVERIFY2(
            (placed.center() - form.frameGeometry().center()).manhattanLength() <= 2,
            qPrintable(u"the message at %1, %2 (%3 x %4), the window at %5, %6"_s.arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())
                           .arg(form.x())
                           .arg(form.y())));
}

void TestApplication::titleAndIcon()
{
    m_app->setTitle(QStringLiteral("Veltrix 2.0"));
    QCOMPARE(m_app->title(), QStringLiteral("Veltrix 2.0"));
    // The title must also reach Qt's application-wide display name.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Veltrix 2.0"));
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkRed);
    m_app->setIcon(QIcon(pixmap));
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QCOMPARE(Application::instance(), m_app);
}

void TestApplication::onHintRunsOnlyWhenTheHintChanges()
{
    QList<QObject *> senders;
    QStringList seen;
    m_app->onHint = [&](QObject *sender) {
        senders.append(sender);
        // Reading the hint here shows that the new text is already stored when the handler runs.
        seen.append(m_app->hint());
    };
    m_app->setHint(QStringLiteral(" Player Rank"));
    // Setting the same text again must not call the handler, so three settings give two calls;
    // clearing the hint counts as a change.
    m_app->setHint(QStringLiteral(" Player Rank"));
    m_app->setHint(QString());
    QCOMPARE(seen, (QStringList{QStringLiteral(" Player Rank"), QString()}));
    QCOMPARE(senders, (QList<QObject *>{m_app, m_app}));
}

void TestApplication::postedQuitRunsFromTheLoop()
{
    int quits = 0;
    // Counting in place of a real quit lets the test go on after the action has run.
    m_app->setQuitAction([&] { ++quits; });
    Application::postQuit();
    QCOMPARE(quits, 0); // posted, not run at once
    QTRY_COMPARE(quits, 1);
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
