// The keyboard alone: Tab reaches every control, keys change what the mouse changes, the status
// line follows the focus, and the usual shortcuts press the push buttons. Key events go through
// the application as the window system's would (QTest::keyClick).

#include "WindowFixture.h"

#include <QApplication>
#include <QFileDialog>

using namespace Qt::StringLiterals;
using fixture::onPanel;

namespace {

veltrix::PlayerProfile pilot()
{
    veltrix::PlayerProfile p;
    p.Rank = 4;
    p.HighestMission = 7;
    p.Medals[veltrix::medalIndexOfCell(0, 0)] = 2;
    p.ItemFlags[7] = 1; // the shield, the first picture Tab reaches
    return p;
}

// Tab until `control` has the focus (at most once round the window). Keys reach the active
// window only; under Wine, on a busy machine, the window had lost that once between two steps
// of a test, with nothing else on its display.
bool tabTo(WindowProbe &w, QWidget *control)
{
    if (!w.isActiveWindow()) {
        qWarning("the window is not active: activating it again");
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return false;
    }
    for (int i = 0; i < 40 && QApplication::focusWidget() != control; ++i)
        QTest::keyClick(&w, Qt::Key_Tab);
    return QApplication::focusWidget() == control;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keysDoWhatTheMouseDoes_data();
    void keysDoWhatTheMouseDoes();
    void statusLineFollowsTheFocus();
    void shortcutsPressTheButtons();
    void theMouseGivesNoFocusToPaintedControls();

private:
    std::unique_ptr<fixture::Window> f;
};

void TestKeyboard::init()
{
    f.reset(); // one application object at a time
    f = std::make_unique<fixture::Window>();
}

void TestKeyboard::keysDoWhatTheMouseDoes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after"); // what changed, in words of the check below
    QTest::newRow("medal: Space") << u"StrGridAward"_s << int(Qt::Key_Space) << u"cell 3"_s;
    QTest::newRow("medal: Enter") << u"StrGridAward"_s << int(Qt::Key_Return) << u"cell 3"_s;
    QTest::newRow("medal: +") << u"StrGridAward"_s << int(Qt::Key_Plus) << u"cell 3"_s;
    QTest::newRow("medal: -") << u"StrGridAward"_s << int(Qt::Key_Minus) << u"cell 1"_s;
    QTest::newRow("medal: another key") << u"StrGridAward"_s << int(Qt::Key_A) << u"cell 2"_s;
    QTest::newRow("passcode: Space") << u"StrGridCode"_s << int(Qt::Key_Space) << u"code 1"_s;
    QTest::newRow("passcode: -") << u"StrGridCode"_s << int(Qt::Key_Minus) << u"code 1"_s;
    QTest::newRow("picture: Space") << u"ImgBShieldA"_s << int(Qt::Key_Space) << u"tag 0"_s;
    QTest::newRow("picture: Enter") << u"ImgBShieldA"_s << int(Qt::Key_Enter) << u"tag 0"_s;
    // The keypad's Enter is Return, with the keypad's modifier (a key and its modifiers in one).
    QTest::newRow("picture: keypad Enter")
        << u"ImgBShieldA"_s << (Qt::Key_Enter | Qt::KeypadModifier).toCombined() << u"tag 0"_s;
    QTest::newRow("medal: keypad Enter")
        << u"StrGridAward"_s << (Qt::Key_Enter | Qt::KeypadModifier).toCombined() << u"cell 3"_s;
    QTest::newRow("rank arrow: Space") << u"SpdBtnRankR"_s << int(Qt::Key_Space) << u"rank 5"_s;
    QTest::newRow("mission arrow: Enter") << u"SpdBtnMisnL"_s << int(Qt::Key_Return)
                                          << u"mission 6"_s;
    QTest::newRow("web link: Enter") << u"ShpWeb"_s << int(Qt::Key_Return) << u"opened"_s;
}

void TestKeyboard::keysDoWhatTheMouseDoes()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, after);
    WindowProbe &w = f->showEditor(pilot());
    if (control == u"StrGridCode"_s)
        QTest::keyClick(w.BitBtnCredits, Qt::Key_Space); // the passcodes' grid
    auto *target = w.findChild<QWidget *>(control);
    QVERIFY(target);
    const QImage before = target->grab().toImage();
    QVERIFY2(tabTo(w, target), qPrintable(control));
    QVERIFY2(target->grab().toImage() != before, "the focus does not show");
    QTest::keyClick(target, Qt::Key(key & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));

    const auto [what, value] = std::pair(after.section(u' ', 0, 0), after.section(u' ', 1));
    if (what == u"cell"_s)
        QCOMPARE(w.StrGridAward->cell(0, 0), value);
    else if (what == u"code"_s)
        QCOMPARE(w.StrGridCode->cell(0, 0), value);
    else if (what == u"tag"_s)
        QCOMPARE(toolkit::tag(w.ImgBShieldA), value.toInt());
    else if (what == u"rank"_s)
        QCOMPARE(int(f->playerProfile().Rank), value.toInt());
    else if (what == u"mission"_s)
        QCOMPARE(int(f->playerProfile().HighestMission), value.toInt());
    else
        QCOMPARE(f->opened.size(), 1);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

// The status line tells of the control that the keyboard reached, and of the cell the arrows
// moved to; the pointer takes it back once it reaches another control.
void TestKeyboard::statusLineFollowsTheFocus()
{
    WindowProbe &w = f->showEditor(pilot());
    fixture::movePointer(&w, onPanel(100, 40)); // over the name
    f->app.updateHint();
    QCOMPARE(w.LblHint->caption(), u" Player Name"_s);
    QVERIFY(tabTo(w, w.BitBtnOpen));
    f->app.updateHint();
    QCOMPARE(w.LblHint->caption(), u" Open a player profile file..."_s);
    QVERIFY(tabTo(w, w.ImgBShieldA));
    f->app.updateHint();
    QCOMPARE(w.LblHint->caption(), u" Advanced Shield"_s);
    f->app.updateHint(); // the pointer, which has not moved, leaves it so
    QCOMPARE(w.LblHint->caption(), u" Advanced Shield"_s);
    QVERIFY(tabTo(w, w.StrGridAward));
    f->app.updateHint();
    QCOMPARE(w.LblHint->caption(), u" Chapter 1 Mission 1 : Ambush at Mos Eisley"_s);
    QTest::keyClick(w.StrGridAward, Qt::Key_Down);
    f->app.updateHint();
    QCOMPARE(w.LblHint->caption(), u" Chapter 2 Mission 1 : The Jade Moon"_s);
    fixture::movePointer(&w, onPanel(240, 255)); // over the rank
    f->app.updateHint();
    QCOMPARE(w.LblHint->caption(), u" Player Rank"_s);
}

void TestKeyboard::shortcutsPressTheButtons()
{
    WindowProbe &w = f->showEditor(pilot());
    const QString profile = f->file(u"Player_01.sav"_s);
    int opens = 0, saveAs = 0;
    w.OpenDlg->setExecutor([&](QFileDialog &) { return ++opens, false; });
    w.SaveDlg->setExecutor([&](QFileDialog &) { return ++saveAs, false; });
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(opens, 1);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(saveAs, 1);

    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(quint8(fixture::readFile(profile)[49]), 5);
    QVERIFY(QFile::exists(f->file(u"Player_01.prv"_s)));

    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.PnlEditor->isVisible()); // the outro runs, as after QUIT
    QVERIFY(w.TmrIntro->enabled());
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

// A click on a picture or an arrow leaves the focus where it was: mouse use looks as it did.
void TestKeyboard::theMouseGivesNoFocusToPaintedControls()
{
    WindowProbe &w = f->showEditor(pilot());
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w.BitBtnSave);
    for (QWidget *control :
         {static_cast<QWidget *>(w.ImgBShieldA), static_cast<QWidget *>(w.SpdBtnRankR),
          static_cast<QWidget *>(w.ImgIGold)}) {
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w.BitBtnSave);
    }
    QTest::mouseClick(w.ShpWeb, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(QApplication::focusWidget(), w.BitBtnSave);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
