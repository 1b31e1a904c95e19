// Undo and redo in the window: Ctrl+Z takes back each kind of edit, Ctrl+Y and Ctrl+Shift+Z do
// it again, wherever the focus is; the status line says what; a step or Open begins anew; a
// save writes what is shown after them. Keys go through the application as the window
// system's would (QTest::keyClick on the control with the focus).

#include "WindowFixture.h"

#include <QApplication>
#include <QFontMetrics>

using namespace Qt::StringLiterals;
using veltrix::Field;
using veltrix::FieldKind;

namespace {

veltrix::PlayerProfile pilot()
{
    veltrix::PlayerProfile p;
    p.Rank = 4;
    p.HighestMission = 7;
    p.Medals[veltrix::medalIndexOfCell(2, 0)] = 2; // chapter 1 mission 3: silver
    return p;
}

// The keys pressed where the focus is, as a user presses them.
void press(WindowProbe &w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &w, key, modifiers);
}

void undo(WindowProbe &w)
{
    press(w, Qt::Key_Z);
}

QPoint cellCentre(const toolkit::StringGrid *grid, int c, int r)
{
    return grid->cellRect(c, r).center();
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachKindOfEditIsTakenBackAndDoneAgain_data();
    void eachKindOfEditIsTakenBackAndDoneAgain();
    void keysWorkWhereverTheFocusIs_data();
    void keysWorkWhereverTheFocusIs();
    void aStepOrOpenBeginsANewHistory_data();
    void aStepOrOpenBeginsANewHistory();
    void statusLineSaysEveryStepWithinItsWidth();

private:
    std::unique_ptr<fixture::Window> f;
};

void TestUndo::init()
{
    f.reset(); // one application object at a time
    f = std::make_unique<fixture::Window>();
}

void TestUndo::eachKindOfEditIsTakenBackAndDoneAgain_data()
{
    QTest::addColumn<QString>("control"); // clicked with the left button
    QTest::addColumn<QString>("shows");   // the control that shows the value
    QTest::addColumn<QString>("undone");  // the status line after Ctrl+Z
    QTest::addColumn<QString>("redone");
    QTest::newRow("a medal") << u"StrGridAward"_s << u"StrGridAward"_s
                             << u" Undone: Chapter 1 Mission 3 medal, gold \u2192 silver"_s
                             << u" Redone: Chapter 1 Mission 3 medal, silver \u2192 gold"_s;
    QTest::newRow("a passcode") << u"StrGridCode"_s << u"StrGridCode"_s
                                << u" Undone: passcode 10, entered \u2192 not entered"_s
                                << u" Redone: passcode 10, not entered \u2192 entered"_s;
    QTest::newRow("an item") << u"ImgBLaserA"_s << u"ImgBLaserA"_s
                             << u" Undone: Advanced Lasers, owned \u2192 not owned"_s
                             << u" Redone: Advanced Lasers, not owned \u2192 owned"_s;
    QTest::newRow("the rank") << u"SpdBtnRankR"_s << u"LblRank"_s
                              << u" Undone: rank, Flight Leader \u2192 Lieutenant"_s
                              << u" Redone: rank, Lieutenant \u2192 Flight Leader"_s;
    // Too wide with both names: the one it has now.
    QTest::newRow("the mission") << u"SpdBtnMisnL"_s << u"LblMission"_s
                                 << u" Undone: highest mission, Assault on Kyle II"_s
                                 << u" Redone: highest mission, Imperial Construction Yards"_s;
}

// An edit with the mouse; Ctrl+Z shows the control as loaded and Save then writes nothing;
// Ctrl+Y and Ctrl+Shift+Z show it edited again, and Save writes it.
void TestUndo::eachKindOfEditIsTakenBackAndDoneAgain()
{
    QFETCH(QString, control);
    QFETCH(QString, shows);
    QFETCH(QString, undone);
    QFETCH(QString, redone);
    WindowProbe &w = f->showEditor(pilot());
    const QString profile = f->file(u"Player_01.sav"_s);
    const QByteArray bytes = fixture::readFile(profile);
    if (control == u"StrGridCode"_s)
        QTest::mouseClick(w.BitBtnCredits, Qt::LeftButton);
    auto *clicked = w.findChild<QWidget *>(control);
    auto *shown = w.findChild<QWidget *>(shows);
    QVERIFY(clicked && shown);
    const auto at = [&]() -> QPoint {
        if (control == u"StrGridAward"_s)
            return cellCentre(w.StrGridAward, 2, 0);
        if (control == u"StrGridCode"_s)
            return cellCentre(w.StrGridCode, 2, 1); // passcode 10
        return {};
    }();
    if (auto *grid = qobject_cast<toolkit::StringGrid *>(clicked)) {
        // The focus on the cell, as the click leaves it: the same frame in every picture.
        const auto [c, r] = grid->mouseToCell(at.x(), at.y());
        grid->setCurrentCell(c, r);
        grid->setFocus();
    }
    const QImage loaded = shown->grab().toImage();
    QTest::mouseClick(clicked, Qt::LeftButton, {}, at);
    const QImage edited = shown->grab().toImage();
    QVERIFY(edited != loaded);
    f->app.updateHint(); // the status line follows the click

    undo(w);
    QCOMPARE(shown->grab().toImage(), loaded);
    QCOMPARE(w.LblHint->caption(), undone);
    f->app.updateHint(); // the keys' release, which a shortcut took, moves no hint in
    QCOMPARE(w.LblHint->caption(), undone);
    press(w, Qt::Key_Y);
    QCOMPARE(shown->grab().toImage(), edited);
    QCOMPARE(w.LblHint->caption(), redone);
    undo(w);
    press(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shown->grab().toImage(), edited);
    QCOMPARE(w.LblHint->caption(), redone);
    press(w, Qt::Key_Y); // nothing more to do again
    QCOMPARE(shown->grab().toImage(), edited);

    undo(w);
    undo(w); // nothing more to take back
    QCOMPARE(shown->grab().toImage(), loaded);
    QCOMPARE(w.LblHint->caption(), undone);
    press(w, Qt::Key_S);
    QCOMPARE(fixture::readFile(profile), bytes);
    QVERIFY(!QFile::exists(f->file(u"Player_01.prv"_s))); // nothing needed saving
    press(w, Qt::Key_Y);
    press(w, Qt::Key_S);
    QVERIFY(fixture::readFile(profile) != bytes);
    QCOMPARE(fixture::readFile(f->file(u"Player_01.prv"_s)), bytes);
    // Saved, and still the same history: the edit is taken back again, to be saved.
    undo(w);
    QCOMPARE(shown->grab().toImage(), loaded);
    press(w, Qt::Key_S);
    QCOMPARE(fixture::readFile(profile), bytes);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

void TestUndo::keysWorkWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    for (const QString &name : {u"BitBtnOpen"_s, u"SpdBtnNameR"_s, u"ShpWeb"_s, u"ImgBShieldA"_s,
                                u"StrGridAward"_s, u"ImgIGold"_s, u"SpdBtnRankL"_s})
        QTest::addRow("%s", qPrintable(name)) << name;
}

// The rank stepped with the keyboard, then Tab to any control: Ctrl+Z and Ctrl+Y still reach the
// window's history.
void TestUndo::keysWorkWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    veltrix::PlayerProfile p = pilot();
    f->addProfile(u"Player_02.sav"_s, p); // the pilot's arrows can take the focus
    WindowProbe &w = f->showEditor(p);
    auto *target = w.findChild<QWidget *>(focus);
    QVERIFY(target);
    for (int i = 0; i < 40 && QApplication::focusWidget() != w.SpdBtnRankR; ++i)
        press(w, Qt::Key_Tab, {});
    QCOMPARE(QApplication::focusWidget(), w.SpdBtnRankR);
    QTest::keyClick(w.SpdBtnRankR, Qt::Key_Space);
    QCOMPARE(int(f->playerProfile().Rank), 5);
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
        press(w, Qt::Key_Tab, {});
    QCOMPARE(QApplication::focusWidget(), target);

    undo(w);
    QCOMPARE(int(f->playerProfile().Rank), 4);
    QCOMPARE(w.LblRank->caption(), u"Lieutenant"_s);
    QCOMPARE(QApplication::focusWidget(), target);
    press(w, Qt::Key_Y);
    QCOMPARE(int(f->playerProfile().Rank), 5);
    QCOMPARE(w.LblRank->caption(), u"Flight Leader"_s);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

void TestUndo::aStepOrOpenBeginsANewHistory_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("a step to the next pilot") << u"next"_s;
    QTest::newRow("a step there and back") << u"back"_s;
    QTest::newRow("Open") << u"open"_s;
}

// Edits of one pilot, then a step or Open: Ctrl+Z and Ctrl+Y change nothing on the window, not
// a pixel, and Save has nothing to write.
void TestUndo::aStepOrOpenBeginsANewHistory()
{
    QFETCH(QString, event);
    veltrix::PlayerProfile other = pilot();
    other.Rank = 9;
    // Their pictures turn over one by one at the load, which is no edit.
    other.ItemFlags[3] = other.ItemFlags[5] = 1;
    f->addProfile(u"Player_02.sav"_s, other, "Other");
    WindowProbe &w = f->showEditor(pilot());
    QTest::mouseClick(w.StrGridAward, Qt::LeftButton, {}, cellCentre(w.StrGridAward, 0, 0));
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    if (event == u"next"_s || event == u"back"_s)
        QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    if (event == u"back"_s)
        QTest::mouseClick(w.SpdBtnNameL, Qt::LeftButton);
    if (event == u"open"_s)
        f->openFiles({f->file(u"Player_02.sav"_s).toStdString()});
    QCOMPARE(int(f->playerProfile().Rank), event == u"back"_s ? 4 : 9);

    const QImage before = fixture::shot(w);
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_Z, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}}) {
        press(w, key, modifiers);
        QCOMPARE(fixture::shot(w), before);
    }
    const QString file = f->file(event == u"back"_s ? u"Player_01.sav"_s : u"Player_02.sav"_s);
    const QByteArray bytes = fixture::readFile(file);
    press(w, Qt::Key_S);
    QCOMPARE(fixture::readFile(file), bytes);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

// Every value of every field, stepped to with the mouse, then all taken back and done again:
// each step named in the status line, which it fits, and the window as loaded at the end.
void TestUndo::statusLineSaysEveryStepWithinItsWidth()
{
    veltrix::PlayerProfile p;
    WindowProbe &w = f->showEditor(p);
    QStringList expected; // the field each step names, in the order made
    for (int i = 0; i < 15; ++i, expected << u"rank"_s)
        QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    for (int i = 0; i < 18; ++i, expected << u"highest mission"_s)
        QTest::mouseClick(w.SpdBtnMisnR, Qt::LeftButton);
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        QTest::mouseClick(f->itemPicture(i), Qt::LeftButton);
        expected << QString::fromStdString(veltrix::briefFieldName({FieldKind::Item, quint8(i)}));
    }
    for (const bool codes : {false, true}) {
        if (codes)
            QTest::mouseClick(w.BitBtnCredits, Qt::LeftButton);
        toolkit::StringGrid *grid = codes ? w.StrGridCode : w.StrGridAward;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->colCount(); ++c)
                for (int click = 0; click < (codes ? 1 : 3); ++click) {
                    QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, c, r));
                    expected << (codes
                                     ? u"passcode %1"_s.arg(veltrix::passcodeIndexOfCell(c, r) + 1,
                                                            2, 10, QChar(u'0'))
                                     : u"Chapter %1 Mission %2 medal"_s.arg(r + 1).arg(c + 1));
                }
    }

    const QFontMetrics metrics(w.LblHint->font());
    // What is wrong with the status line after a step of `field`; empty when nothing is.
    const auto wrong = [&](const QString &done, const QString &field) -> QString {
        const QString line = w.LblHint->caption();
        if (!line.startsWith(u" %1: %2, "_s.arg(done, field)))
            return u"it names another step: "_s + line;
        if (metrics.horizontalAdvance(line) > w.LblHint->width())
            return u"it is wider than the status line: "_s + line;
        return {};
    };
    for (qsizetype i = expected.size() - 1; i >= 0; --i) {
        undo(w);
        const QString error = wrong(u"Undone"_s, expected.at(i));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QCOMPARE(veltrix::changedFields(f->playerProfile(), p), std::vector<Field>{});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(w.StrGridAward->cell(c, r), u"0"_s);
    for (const QString &field : expected) {
        press(w, Qt::Key_Y);
        const QString error = wrong(u"Redone"_s, field);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QCOMPARE(int(f->playerProfile().Rank), 15);
    QCOMPARE(int(f->playerProfile().HighestMission), 18);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
