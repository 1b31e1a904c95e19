// The status line under the pointer, and the web link.

#include "WindowFixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;
using fixture::onPanel;

namespace {

const QString kWelcome = u" Welcome to the Zentaria\u00A9: Halvorn\u2122 !"_s;

} // namespace

class TestHints : public QObject
{
    Q_OBJECT

private slots:
    void statusLineUnderThePointer_data();
    void statusLineUnderThePointer();
    void statusLineFollowsThePointersEvents_data();
    void statusLineFollowsThePointersEvents();
    void disabledSaveButtonShowsWhatLiesBehind();
    void displayHintOnlyWhenTheTextChanges();
    void gridHintsFollowTheCells();
    void hintsDuringTheIntro();
    void noTooltipEverShows();
    void webAddressIsRestoredAtStartUp();
    void restoreWrapsModulo256();
    void webCircleOpensTheAddressOnAnyButton();
    void handCursorCoversTheWholeCircleSquare();
};

namespace {

// The places of the status line's tests; `moved` when the pointer gets there by moving, so that
// the grid under it has said which cell it is over.
void addPlaces(bool moved)
{
    QTest::addColumn<QPoint>("at"); // in the window's client area
    QTest::addColumn<QString>("text");
    QTest::newRow("name label") << onPanel(100, 40) << u" Player Name"_s;
    QTest::newRow("name rectangle's rim") << onPanel(30, 34) << kWelcome;
    QTest::newRow("rank label") << onPanel(240, 255) << u" Player Rank"_s;
    QTest::newRow("mission label") << onPanel(130, 224) << u" Player Highest Mission"_s;
    QTest::newRow("mission rectangle's rim") << onPanel(120, 242) << kWelcome;
    QTest::newRow("status label") << onPanel(150, 280) << u" Explanation Line"_s;
    QTest::newRow("status rectangle's rim") << onPanel(93, 274) << kWelcome;
    QTest::newRow("status bevel's rim") << onPanel(91, 272) << kWelcome;
    QTest::newRow("corner picture (disabled)")
        << onPanel(310, 20)
        << u" 20 December 2026 \u2022 The Veltrix 2.0 project \u2022 Anytown \u2022 Earth"_s;
    QTest::newRow("web circle") << onPanel(344, 67)
                                << u" Visit \u2022 The Secrets of Zentaria: Halvorn \u2022"_s;
    QTest::newRow("web circle's corner")
        << onPanel(338, 61) << u" Visit \u2022 The Secrets of Zentaria: Halvorn \u2022"_s;
    QTest::newRow("enabled stepper") << onPanel(380, 230) << kWelcome;
    QTest::newRow("disabled stepper") << onPanel(100, 230) << kWelcome;
    QTest::newRow("open") << onPanel(20, 10) << u" Open a player profile file..."_s;
    QTest::newRow("save (enabled)")
        << onPanel(80, 10) << u" Save changes in this player profile file"_s;
    QTest::newRow("save as") << onPanel(140, 10)
                             << u" Save changes in another player profile file..."_s;
    QTest::newRow("view button") << onPanel(200, 10) << u" View information about passcodes"_s;
    QTest::newRow("quit") << onPanel(250, 10) << u" Exit to the desktop"_s;
    QTest::newRow("fighter") << onPanel(20, 260) << u" TIE-Interceptor"_s;
    QTest::newRow("freighter") << onPanel(60, 260) << u" Millennium Falcon"_s;
    QTest::newRow("shield") << onPanel(20, 70) << u" Advanced Shield"_s;
    QTest::newRow("lasers") << onPanel(60, 210) << u" Advanced Lasers"_s;
    QTest::newRow("gold insignia")
        << onPanel(340, 110) << u" Gold Plated Insignia - Secret Mission 3"_s;
    QTest::newRow("bronze insignia")
        << onPanel(340, 200) << u" Bronze Plated Insignia - Secret Mission 1"_s;
    QTest::newRow("upgrade bevel") << onPanel(0, 150) << kWelcome;
    if (moved)
        QTest::newRow("award grid") << onPanel(150, 100)
                                    << u" Chapter 2 Mission 2 : Imperial Construction Yards"_s;
    else
        QTest::newRow("award grid before a move") << onPanel(150, 100) << kWelcome;
    QTest::newRow("window border") << QPoint(0, 150) << kWelcome;
    QTest::newRow("outside the window") << QPoint(-20, 150) << QString();
}

} // namespace

void TestHints::statusLineUnderThePointer_data()
{
    addPlaces(false);
}

void TestHints::statusLineUnderThePointer()
{
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    fixture::Window f;
    WindowProbe &w = f.showEditor({});
    f.app.updateHintAt(w.mapToGlobal(QPoint(200, 150)) + QPoint(1000, 1000));
    f.app.updateHintAt(w.mapToGlobal(QPoint(3, 3))); // start from a known hint
    f.app.updateHintAt(w.mapToGlobal(at));
    QCOMPARE(w.LblHint->caption(), text);
    QCOMPARE(f.app.hint(), text);
}

void TestHints::statusLineFollowsThePointersEvents_data()
{
    addPlaces(true);
}

// The same places reached by the pointer as the window system reports it: events in the
// window's own coordinates, whose global positions a window manager's reparenting or Wayland
// (which has none) leave unreliable. The hint pass runs as the event loop would run it.
void TestHints::statusLineFollowsThePointersEvents()
{
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    fixture::Window f;
    WindowProbe &w = f.showEditor({});
    fixture::movePointer(&w, QPoint(3, 3)); // start from a known hint
    f.app.updateHint();
    QCOMPARE(w.LblHint->caption(), kWelcome);
    fixture::movePointer(&w, at);
    f.app.updateHint();
    QCOMPARE(w.LblHint->caption(), text);
}

// Over a disabled push button the search finds the bevel behind it; once it is enabled, its own
// text.
void TestHints::disabledSaveButtonShowsWhatLiesBehind()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    const QPoint save = w.mapToGlobal(onPanel(80, 10));
    QVERIFY(!w.BitBtnSave->isEnabled());
    f.app.updateHintAt(save);
    QCOMPARE(w.LblHint->caption(), kWelcome);
    f.addProfile(u"Player_01.sav"_s, {});
    f.openFiles({f.file(u"Player_01.sav"_s).toStdString()});
    f.app.updateHintAt(save);
    QCOMPARE(w.LblHint->caption(), u" Save changes in this player profile file"_s);
}

void TestHints::displayHintOnlyWhenTheTextChanges()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    int calls = 0;
    const auto display = f.app.onHint;
    f.app.onHint = [&](QObject *sender) {
        ++calls;
        display(sender);
    };
    f.app.updateHintAt(w.mapToGlobal(onPanel(2, 57))); // the button bar's bevel: welcome
    const int start = calls;
    f.app.updateHintAt(w.mapToGlobal(onPanel(280, 40)));  // a stepper: welcome too
    f.app.updateHintAt(w.mapToGlobal(onPanel(100, 230))); // another stepper
    QCOMPARE(calls, start);
    f.app.updateHintAt(w.mapToGlobal(onPanel(100, 40)));
    QCOMPARE(calls, start + 1);
    QCOMPARE(w.LblHint->caption(), u" Player Name"_s);
    f.app.updateHintAt(w.mapToGlobal(QPoint(-50, -50)));
    QCOMPARE(calls, start + 2);
    QCOMPARE(w.LblHint->caption(), QString());
}

void TestHints::gridHintsFollowTheCells()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    auto *g = w.StrGridAward;
    const QPoint cell = g->cellRect(1, 3).center();
    fixture::movePointer(g, cell);
    f.app.updateHintAt(g->mapToGlobal(cell));
    QCOMPARE(w.LblHint->caption(), u" Chapter 4 Mission 2 : Beggar's Canyon"_s);
    const QPoint next = g->cellRect(2, 3).center();
    fixture::movePointer(g, next);
    f.app.updateHintAt(g->mapToGlobal(next));
    QCOMPARE(w.LblHint->caption(), u" Chapter 4 Mission 3 : The Death Star Trench Run"_s);

    // The real loop: the pass runs when the event loop is about to wait.
    fixture::movePointer(g, g->cellRect(0, 0).center());
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(w.LblHint->caption(), u" Chapter 1 Mission 1 : Ambush at Mos Eisley"_s);
}

// While only the title picture shows, the pointer over the window gives the welcome text, and
// the status line shows the current hint as soon as the panel appears.
void TestHints::hintsDuringTheIntro()
{
    fixture::Window f;
    WindowProbe &w = f.create();
    QVERIFY(!w.PnlEditor->isVisible());
    f.app.updateHintAt(w.mapToGlobal(onPanel(100, 40)));
    QCOMPARE(f.app.hint(), kWelcome);
    QCOMPARE(w.LblHint->caption(), kWelcome);
    f.finishIntro();
    f.app.updateHintAt(w.mapToGlobal(onPanel(100, 40)));
    QCOMPARE(w.LblHint->caption(), u" Player Name"_s);
}

void TestHints::noTooltipEverShows()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor({});
    for (QWidget *child : w.findChildren<QWidget *>())
        QVERIFY2(child->toolTip().isEmpty(), qPrintable(child->objectName()));
    // Qt shows a tooltip once the pointer has rested on a control for the style's wake-up delay.
    const int delay = QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
    for (QWidget *control :
         {static_cast<QWidget *>(w.LblName), static_cast<QWidget *>(w.ImgBTie)}) {
        fixture::movePointer(control);
        QTest::qWait(delay + 300);
        QVERIFY2(!QToolTip::isVisible(), qPrintable(control->objectName()));
    }
}

void TestHints::webAddressIsRestoredAtStartUp()
{
    fixture::Window f;
    WindowProbe &w = f.create(false);
    QVERIFY(!w.WebAddress.startsWith(u"http"_s));
    QCOMPARE(w.WebAddress.size(), 28); // scrambled, without the scheme
    w.show();
    QTRY_COMPARE(w.WebAddress, u"http://www.halvorn-secrets.example/"_s); // after the search
}

void TestHints::restoreWrapsModulo256()
{
    // "ab" raised by 1 and 2; then characters smaller than their position wrap.
    QCOMPARE(restoreWebAddress("bd"), u"http://ab"_s);
    QCOMPARE(restoreWebAddress(QByteArray("\x01\x01\x02", 3)),
             u"http://"_s + QChar(0) + QChar(0xFF) + QChar(0xFF));
    QCOMPARE(restoreWebAddress(QByteArray()), u"http://"_s);
}

void TestHints::webCircleOpensTheAddressOnAnyButton()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    for (Qt::MouseButton b : {Qt::RightButton, Qt::LeftButton, Qt::MiddleButton})
        QTest::mousePress(w.ShpWeb, b, {}, QPoint(0, 12)); // a corner of its square
    QCOMPARE(f.opened, QStringList(3, u"http://www.halvorn-secrets.example/"_s));
    QTest::mouseRelease(w.ShpWeb, Qt::MiddleButton, {}, QPoint(0, 12));
    QCOMPARE(f.opened.size(), 3); // the press acts, not the click
    QVERIFY(f.errors.isEmpty());
}

void TestHints::handCursorCoversTheWholeCircleSquare()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    const QCursor hand = w.ShpWeb->cursor();
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    for (QPoint p : {QPoint(338, 61), QPoint(350, 61), QPoint(338, 73), QPoint(350, 73)})
        QCOMPARE(w.childAt(onPanel(p.x(), p.y())), w.ShpWeb);
    for (QPoint p : {QPoint(337, 61), QPoint(351, 67), QPoint(344, 74), QPoint(344, 60)}) {
        QWidget *under = w.childAt(onPanel(p.x(), p.y()));
        QVERIFY(under != w.ShpWeb);
        QCOMPARE(under->cursor().shape(), Qt::ArrowCursor);
    }
}

QTEST_MAIN(TestHints)
#include "tst_hints.moc"
