// The hint tracking: the control under the pointer, when the hint handler runs, and the long
// part of a hint.

#include "toolkit/Application.h"
#include "toolkit/Bevel.h"
#include "toolkit/BitBtn.h"
#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/HintLookup.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Shape.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StringGrid.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace toolkit;

namespace {

// A small window in the manner of the editor (form coordinates):
//
//   form 200 x 120 "|Welcome", panel at (0, 0) 200 x 120 without hint, on the panel:
//   painted, bottom to top: BvlTop (0, 0) 100 x 60; LblA (10, 10) 50 x 20 "Short|Label A";
//     LblOff (70, 10) 20 x 20 disabled "| Disabled label"; LblUnder (10, 35) 30 x 20
//     "| under"; ShpHidden (10, 35) 30 x 20 hidden "| hidden"; ImgNoBar (110, 10) 40 x 40
//     "no bar"; SpdBtn (110, 70) 20 x 20 without hint; LblOver (120, 75) 20 x 20 "| over";
//   window controls: BitBtnOff (10, 10) 50 x 20 disabled "| off" over LblA; BitBtnOn (60, 65)
//     30 x 20 "| button"; StrGrid (150, 60) 40 x 40 "| grid|extra"; PnlInner (0, 100)
//     200 x 20 "| inner" holding LblInner (5, 2) 20 x 10 disabled, no hint.
struct Fixture
{
    Form form{nullptr, QStringLiteral("FrmTest")};

    template<typename T> T *add(QWidget *parent, const char *name, QRect geometry)
    {
        auto *control = new T(parent, QString::fromLatin1(name));
        control->setGeometry(geometry);
        return control;
    }

    Fixture()
    {
        form.setClientSize(200, 120);
        setHint(&form, QStringLiteral("|Welcome"));
        auto *panel = add<Panel>(&form, "PnlEditor", QRect(0, 0, 200, 120));
        add<Bevel>(panel, "BvlTop", QRect(0, 0, 100, 60));
        setHint(add<Label>(panel, "LblA", QRect(10, 10, 50, 20)), QStringLiteral("Short|Label A"));
        auto *off = add<Label>(panel, "LblOff", QRect(70, 10, 20, 20));
        off->setEnabled(false);
        setHint(off, QStringLiteral("| Disabled label"));
        setHint(add<Label>(panel, "LblUnder", QRect(10, 35, 30, 20)), QStringLiteral("| under"));
        auto *hidden = add<Shape>(panel, "ShpHidden", QRect(10, 35, 30, 20));
        setHint(hidden, QStringLiteral("| hidden"));
        hidden->hide();
        setHint(add<Image>(panel, "ImgNoBar", QRect(110, 10, 40, 40)), QStringLiteral("no bar"));
        add<SpeedButton>(panel, "SpdBtn", QRect(110, 70, 20, 20));
        setHint(add<Label>(panel, "LblOver", QRect(120, 75, 20, 20)), QStringLiteral("| over"));
        auto *buttonOff = add<BitBtn>(panel, "BitBtnOff", QRect(10, 10, 50, 20));
        buttonOff->setEnabled(false);
        setHint(buttonOff, QStringLiteral("| off"));
        setHint(add<BitBtn>(panel, "BitBtnOn", QRect(60, 65, 30, 20)), QStringLiteral("| button"));
        setHint(add<StringGrid>(panel, "StrGrid", QRect(150, 60, 40, 40)),
                QStringLiteral("| grid|extra"));
        auto *inner = add<Panel>(panel, "PnlInner", QRect(0, 100, 200, 20));
        setHint(inner, QStringLiteral("| inner"));
        add<Label>(inner, "LblInner", QRect(5, 2, 20, 10))->setEnabled(false);
        raiseWindowControls(panel);
    }

    QPoint at(int x, int y) const { return form.mapToGlobal(QPoint(x, y)); }
};

} // namespace

class TestHints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlUnderThePointer_data();
    void controlUnderThePointer();
    void onHintOnlyWhenTheLongPartChanges();
    void trackingRunsWhenTheLoopWaits();
    void pointerInTheWindowsOwnCoordinates_data();
    void pointerInTheWindowsOwnCoordinates();
    void longHint_data();
    void longHint();

private:
    std::unique_ptr<Application> m_app;
    std::unique_ptr<Fixture> m_fixture;
};

void TestHints::init()
{
    m_app = std::make_unique<Application>();
    m_fixture = std::make_unique<Fixture>();
    m_fixture->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_fixture->form));
}

void TestHints::cleanup()
{
    m_fixture.reset();
    m_app.reset();
}

void TestHints::controlUnderThePointer_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    const QString welcome = QStringLiteral("Welcome");
    QTest::newRow("between labels: the bevel") << QPoint(65, 15) << "BvlTop" << welcome;
    QTest::newRow("disabled push button passed over to the label behind")
        << QPoint(20, 15) << "LblA"
        << "Label A";
    QTest::newRow("disabled painted control still found") << QPoint(75, 15) << "LblOff"
                                                          << " Disabled label";
    QTest::newRow("hidden control skipped") << QPoint(15, 40) << "LblUnder"
                                            << " under";
    QTest::newRow("no bar: the whole text") << QPoint(115, 15) << "ImgNoBar"
                                            << "no bar";
    QTest::newRow("bevel without hint: the form's") << QPoint(95, 55) << "BvlTop" << welcome;
    QTest::newRow("speed button without hint") << QPoint(112, 72) << "SpdBtn" << welcome;
    QTest::newRow("later painted control on top") << QPoint(125, 80) << "LblOver"
                                                  << " over";
    QTest::newRow("push button above painted controls") << QPoint(65, 70) << "BitBtnOn"
                                                        << " button";
    QTest::newRow("long part keeps later bars") << QPoint(170, 80) << "StrGrid"
                                                << " grid|extra";
    QTest::newRow("panel itself") << QPoint(100, 90) << "PnlEditor" << welcome;
    QTest::newRow("nested panel: own hint") << QPoint(100, 110) << "PnlInner"
                                            << " inner";
    QTest::newRow("disabled label without hint: its panel's") << QPoint(10, 105) << "LblInner"
                                                              << " inner";
    QTest::newRow("outside the window") << QPoint(-5, 10) << ""
                                        << "";
    QTest::newRow("below the window") << QPoint(100, 121) << ""
                                      << "";
}

void TestHints::controlUnderThePointer()
{
    QFETCH(QPoint, point);
    QFETCH(QString, control);
    QFETCH(QString, hint);
    const QWidget *found = controlAt(m_fixture->at(point.x(), point.y()));
    QCOMPARE(found ? found->objectName() : QString(), control);
    m_app->updateHintAt(m_fixture->at(point.x(), point.y()));
    QCOMPARE(m_app->hint(), hint);
}

void TestHints::onHintOnlyWhenTheLongPartChanges()
{
    QStringList shown;
    m_app->onHint = [&](QObject *) { shown.append(m_app->hint()); };
    Fixture &f = *m_fixture;
    m_app->updateHintAt(f.at(95, 55));  // bevel: welcome
    m_app->updateHintAt(f.at(112, 72)); // speed button: welcome again
    m_app->updateHintAt(f.at(100, 90)); // panel: welcome again
    m_app->updateHintAt(f.at(20, 15));  // "Short|Label A"
    m_app->updateHintAt(f.at(20, 15));
    m_app->updateHintAt(f.at(-50, -50)); // outside: cleared
    m_app->updateHintAt(f.at(-60, -50));
    QCOMPARE(shown, (QStringList{QStringLiteral("Welcome"), QStringLiteral("Label A"), QString()}));

    // A hint rewritten while the pointer rests shows at the next pass.
    setHint(m_fixture->form.findChild<QWidget *>(QStringLiteral("StrGrid")),
            QStringLiteral("| Chapter 4 Mission 2"));
    m_app->updateHintAt(f.at(170, 80));
    QCOMPARE(shown.last(), QStringLiteral(" Chapter 4 Mission 2"));
}

// The pass runs when the event loop is about to wait, which QTest::qWait never does: run a
// real loop until the hint changes (or a generous guard ends it).
void TestHints::trackingRunsWhenTheLoopWaits()
{
    const auto moveTo = [this](QPoint global) {
        QEventLoop loop;
        m_app->onHint = [&loop](QObject *) { loop.quit(); };
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(10000);
        QCursor::setPos(global);
        loop.exec();
        m_app->onHint = nullptr;
    };
    const quint64 before = m_app->hintPasses();
    moveTo(m_fixture->at(75, 15));
    QCOMPARE(m_app->hint(), QStringLiteral(" Disabled label"));
    moveTo(m_fixture->at(250, 250));
    QCOMPARE(m_app->hint(), QString());
    QVERIFY(m_app->hintPasses() > before);
}

void TestHints::pointerInTheWindowsOwnCoordinates_data()
{
    QTest::addColumn<QPoint>("offset"); // of the global position the event brings
    QTest::addColumn<QPoint>("point");  // in the form
    QTest::addColumn<QString>("hint");
    // A window manager reparents the window into its frame and moves it; until the window
    // system has said where it is now, Qt's idea of the window's place differs from the place
    // the pointer's global position is counted from.
    QTest::newRow("reparented: the button") << QPoint(37, 24) << QPoint(65, 70) << " button";
    QTest::newRow("reparented: a label") << QPoint(-120, 300) << QPoint(20, 15) << "Label A";
    // Wayland gives no global positions: Qt counts them from where it thinks the window is.
    QTest::newRow("Wayland: the grid") << QPoint(-400, -300) << QPoint(170, 80)
                                       << " grid|extra";
}

// The control under the pointer is found from the position in the window it was reported over,
// whatever the global position says.
void TestHints::pointerInTheWindowsOwnCoordinates()
{
    QFETCH(QPoint, offset);
    QFETCH(QPoint, point);
    QFETCH(QString, hint);
    Fixture &f = *m_fixture;
    f.form.move(400, 300);
    QWindow *window = f.form.windowHandle();
    const QPointF local(point);
    const QPointF global = f.form.mapToGlobal(local) + QPointF(offset);
    QEnterEvent enter(local, local, global);
    QCoreApplication::sendEvent(window, &enter);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    m_app->updateHint();
    QCOMPARE(m_app->hint(), hint);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    m_app->updateHint();
    QCOMPARE(m_app->hint(), QString());
}

void TestHints::longHint_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("longPart");
    QTest::newRow("program's form") << "| Player Rank"
                                    << " Player Rank";
    QTest::newRow("short and long") << "Open|Open a file"
                                    << "Open a file";
    QTest::newRow("no bar") << "Plain"
                            << "Plain";
    QTest::newRow("bar at the end") << "Short|"
                                    << "";
    QTest::newRow("second bar stays") << "a|b|c"
                                      << "b|c";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHints::longHint()
{
    QFETCH(QString, hint);
    QFETCH(QString, longPart);
    QCOMPARE(toolkit::longHint(hint), longPart);
}

QTEST_MAIN(TestHints)
#include "tst_hints.moc"
