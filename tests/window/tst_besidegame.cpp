// The editor beside the running game: the game writes the shown profile while the window shows
// it. The window follows the file, keeps the user's edits, and Save merges them into what the
// game wrote; nothing either side wrote is lost.

#include "WhenModal.h"
#include "WindowFixture.h"

#include "platform/FileFaults.h"

#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

veltrix::PlayerProfile pilot()
{
    veltrix::PlayerProfile p;
    p.Rank = 4;
    p.HighestMission = 7;
    p.Medals[veltrix::medalIndexOfMission(2)] = 1;
    p.ItemFlags[3] = 1;
    return p;
}

// What the game writes after a mission: rank 9, every passcode, gold in chapter 1 mission 1.
veltrix::PlayerProfile afterAMission()
{
    veltrix::PlayerProfile p = pilot();
    p.Rank = 9;
    p.Passcodes.fill(1);
    p.Medals[veltrix::medalIndexOfMission(0)] = 3;
    return p;
}

// How the game (or a tool beside it) puts the new bytes into the profile.
enum class Write
{
    InPlace,       // cut to nothing, then written
    RenamedOver,   // a new file renamed over the old one
    DeletedAndNew, // deleted, then made anew
    HalfWritten,   // cut, 100 bytes, a pause, the rest
};

void gameWrites(const QString &file, const QByteArray &bytes, Write how)
{
    switch (how) {
    case Write::InPlace:
        fixture::writeFile(file, bytes);
        break;
    case Write::RenamedOver: {
        const QString fresh = file + u".new"_s;
        fixture::writeFile(fresh, bytes);
#ifdef Q_OS_WIN
        QVERIFY(::MoveFileExW(reinterpret_cast<const wchar_t *>(fresh.utf16()),
                              reinterpret_cast<const wchar_t *>(file.utf16()),
                              MOVEFILE_REPLACE_EXISTING));
#else
        QVERIFY(std::rename(QFile::encodeName(fresh).constData(),
                            QFile::encodeName(file).constData()) == 0);
#endif
        break;
    }
    case Write::DeletedAndNew:
        QVERIFY(QFile::remove(file));
        QTest::qWait(50);
        fixture::writeFile(file, bytes);
        break;
    case Write::HalfWritten: {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        QCOMPARE(f.write(bytes.left(100)), qint64(100));
        QTest::qWait(300); // the editor looks meanwhile
        QCOMPARE(f.write(bytes.mid(100)), bytes.size() - 100);
        break;
    }
    }
}

QPoint cellCentre(const toolkit::StringGrid *grid, int c, int r)
{
    return grid->cellRect(c, r).center();
}

toolkit::FileDialog::Executor saveTo(const QString &path)
{
    return [=](QFileDialog &dialog) {
        dialog.selectFile(path);
        return true;
    };
}

} // namespace

Q_DECLARE_METATYPE(Write)

class TestBesideGame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void withoutEditsTheWindowShowsTheFileAsItIsNow_data();
    void withoutEditsTheWindowShowsTheFileAsItIsNow();
    void editsStayShownAndSaveMergesThem();
    void saveMergesWhatTheWindowHasNotSeenYet();
    void anotherPilotInTheSlotIsNotWrittenOver();
    void fileThatStaysBrokenIsReportedOnce();
    void fileThatLooksLikeNoProfileAsksFirst();
    void gameWritesWhileTheQuestionIsOpen();
    void gameWritesJustAfterTheSave();
    void saveAsOntoAFileThatIsNoProfileAsks();
    void startUpNoticeWaitsForTheWindow();
    void profileBeingWrittenWhenSteppedTo();
    void messageOfABrokenFileGoesWhenItIsWhole();

private:
    std::unique_ptr<fixture::Window> f;
    QString profile;
};

void TestBesideGame::init()
{
    profile = fixture::renewWithProfile(f, fixture::profileBytes(pilot(), "Vessa Marr", 240));
}

void TestBesideGame::withoutEditsTheWindowShowsTheFileAsItIsNow_data()
{
    QTest::addColumn<Write>("how");
    QTest::newRow("written in place") << Write::InPlace;
    QTest::newRow("a new file renamed over it") << Write::RenamedOver;
    QTest::newRow("deleted and made anew") << Write::DeletedAndNew;
    QTest::newRow("caught half-written") << Write::HalfWritten;
}

// No edits pending: the window shows what the game wrote, without a message, and a Save
// would have nothing to write.
void TestBesideGame::withoutEditsTheWindowShowsTheFileAsItIsNow()
{
    QFETCH(Write, how);
    WindowProbe &w = f->showEditor();
    QCOMPARE(w.LblRank->caption(), u"Lieutenant"_s);
    const QByteArray written = fixture::profileBytes(afterAMission(), "Vessa Marr", 240);
    gameWrites(profile, written, how);
    QTRY_COMPARE(w.LblRank->caption(), u"Major"_s);
    QCOMPARE(w.StrGridAward->cell(0, 0), u"3"_s);
    QCOMPARE(w.StrGridCode->cell(6, 4), u"1"_s);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    QVERIFY(f->notices.isEmpty());

    // And it goes on following it, on the same name.
    veltrix::PlayerProfile again = afterAMission();
    again.Rank = 10;
    gameWrites(profile, fixture::profileBytes(again, "Vessa Marr", 240), how);
    QTRY_COMPARE(w.LblRank->caption(), u"Commander"_s);

    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(fixture::readFile(profile), fixture::profileBytes(again, "Vessa Marr", 240));
    QVERIFY(!QFile::exists(f->file(u"Player_01.prv"_s)));
}

// The user changed a medal; the game then writes rank 9, every passcode and a gold medal. The
// window shows the game's values with the user's medal, and Save writes exactly that, with the
// game's file as the backup.
void TestBesideGame::editsStayShownAndSaveMergesThem()
{
    WindowProbe &w = f->showEditor();
    auto *a = w.StrGridAward;
    QTest::mouseClick(a, Qt::LeftButton, {}, cellCentre(a, 3, 2)); // mission 13: none -> bronze
    const QByteArray byGame = fixture::profileBytes(afterAMission(), "Vessa Marr", 240);
    gameWrites(profile, byGame, Write::InPlace);
    QTRY_COMPARE(w.LblRank->caption(), u"Major"_s);
    QCOMPARE(a->cell(3, 2), u"1"_s); // the user's edit is still shown
    QCOMPARE(a->cell(0, 0), u"3"_s);

    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    veltrix::PlayerProfile expected = afterAMission();
    expected.Medals[veltrix::medalIndexOfMission(13)] = 1;
    QCOMPARE(fixture::readFile(profile), fixture::profileBytes(expected, "Vessa Marr", 240));
    QCOMPARE(fixture::readFile(f->file(u"Player_01.prv"_s)), byGame);
}

// The game writes, and SAVE is pressed before the window has had a look: Save itself reads the
// file again and merges, and says so.
void TestBesideGame::saveMergesWhatTheWindowHasNotSeenYet()
{
    WindowProbe &w = f->showEditor();
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton); // rank 4 -> 5
    const QByteArray byGame = fixture::profileBytes(afterAMission(), "Vessa Marr", 240);
    fixture::writeFile(profile, byGame); // no event is handled before the click
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    veltrix::PlayerProfile expected = afterAMission();
    expected.Rank = 5; // both changed it: the user's value
    QCOMPARE(fixture::readFile(profile), fixture::profileBytes(expected, "Vessa Marr", 240));
    QCOMPARE(fixture::readFile(f->file(u"Player_01.prv"_s)), byGame);
    QCOMPARE(f->notices.size(), 1);
    QVERIFY2(f->notices.first().contains(u"had been changed by another program"_s) &&
                 f->notices.first().contains(u"1 medal and 35 passcodes"_s),
             qPrintable(f->notices.first()));
    QCOMPARE(w.StrGridAward->cell(0, 0), u"3"_s); // and the window shows what was saved
}

// Another pilot lands in the slot while edits are pending: Save writes nothing and says so,
// the edits stay shown, and Save As writes the shown pilot with them into another file.
void TestBesideGame::anotherPilotInTheSlotIsNotWrittenOver()
{
    WindowProbe &w = f->showEditor();
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton); // rank 4 -> 5
    veltrix::PlayerProfile other;
    other.Rank = 1;
    const QByteArray theirs = fixture::profileBytes(other, "Tamsin Vey", 240);
    fixture::writeFile(profile, theirs);
    QTest::qWait(3 * toolkit::FileWatch::kSettleMs);
    QCOMPARE(w.LblName->caption().trimmed(), u"Vessa Marr"_s);
    QCOMPARE(w.LblRank->caption(), u"Flight Leader"_s);

    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(f->errors.size(), 1);
    QVERIFY2(f->errors.first().contains(u"now holds another pilot, \"Tamsin Vey"_s) &&
                 f->errors.first().contains(u"not \"Vessa Marr"_s) &&
                 f->errors.first().contains(u"SAVE AS"_s),
             qPrintable(f->errors.first()));
    QCOMPARE(fixture::readFile(profile), theirs);
    QVERIFY(!QFile::exists(f->file(u"Player_01.prv"_s)));
    QCOMPARE(w.LblRank->caption(), u"Flight Leader"_s);

    const QString copy = f->file(u"Player_05.sav"_s);
    w.SaveDlg->setExecutor(saveTo(copy));
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QCOMPARE(f->errors.size(), 1);
    veltrix::PlayerProfile mine = pilot();
    mine.Rank = 5;
    QCOMPARE(fixture::readFile(copy), fixture::profileBytes(mine, "Vessa Marr", 240));
    QCOMPARE(fixture::readFile(profile), theirs);
}

// A file cut short for good (not just for the moment of a rewrite) is reported, once.
void TestBesideGame::fileThatStaysBrokenIsReportedOnce()
{
    WindowProbe &w = f->showEditor();
    fixture::writeFile(profile, QByteArray(50, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(f->errors.size(), 1, 10000);
    QVERIFY2(f->errors.first().contains(u"is not a player profile: it has 50 bytes"_s),
             qPrintable(f->errors.first()));
    QTest::qWait(4 * toolkit::FileWatch::kAgainMs);
    QCOMPARE(f->errors.size(), 1);
    QCOMPARE(w.LblRank->caption(), u"Lieutenant"_s);
}

// A text file under a profile's name: the window says it does not look like a profile when it
// shows it, and Save asks before writing into it.
void TestBesideGame::fileThatLooksLikeNoProfileAsksFirst()
{
    QByteArray text;
    while (text.size() < 200)
        text += "This is not a pilot. It is a note about the game's settings.\n";
    fixture::writeFile(profile, text);
    WindowProbe &w = f->showEditor();
    QCOMPARE(f->notices.size(), 1);
    QVERIFY2(f->notices.first().contains(profile + u" does not look like a player profile: "_s),
             qPrintable(f->notices.first()));

    QTest::mouseClick(w.SpdBtnRankL, Qt::LeftButton);
    f->answers = {false};
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(f->questions.size(), 1);
    QVERIFY2(f->questions.first().contains(u"Save the changes into it all the same?"_s),
             qPrintable(f->questions.first()));
    QCOMPARE(fixture::readFile(profile), text);
    QVERIFY(!QFile::exists(f->file(u"Player_01.prv"_s)));

    f->answers = {true};
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(f->questions.size(), 2);
    QCOMPARE(fixture::readFile(f->file(u"Player_01.prv"_s)), text);
    QCOMPARE(quint8(fixture::readFile(profile)[49]), quint8(text[49] - 1));
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

// A profile that does not look like one (rank 40) but is the game's, which writes a mission
// while SAVE's question is open: Yes saves the user's edit onto what the game wrote.
void TestBesideGame::gameWritesWhileTheQuestionIsOpen()
{
    veltrix::PlayerProfile odd = pilot();
    odd.Rank = 40;
    fixture::writeFile(profile, fixture::profileBytes(odd, "Vessa Marr", 240));
    WindowProbe &w = f->showEditor();
    QCOMPARE(f->notices.size(), 1);
    auto *a = w.StrGridAward;
    QTest::mouseClick(a, Qt::LeftButton, {}, cellCentre(a, 3, 2)); // mission 13: bronze
    veltrix::PlayerProfile byGame = odd;
    byGame.HighestMission = 15;
    f->app.setAsker([&](const QString &) {
        fixture::writeFile(profile, fixture::profileBytes(byGame, "Vessa Marr", 240));
        // The window follows the file while the question waits for an answer.
        return QTest::qWaitFor([&] { return f->playerProfile().HighestMission == 15; });
    });
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    veltrix::PlayerProfile expected = byGame;
    expected.Medals[veltrix::medalIndexOfMission(13)] = 1;
    QCOMPARE(fixture::readFile(profile), fixture::profileBytes(expected, "Vessa Marr", 240));
}

// The game writes its mission just after the save has flushed the edits: the window follows
// it, and the next SAVE, of something else, keeps the game's mission.
void TestBesideGame::gameWritesJustAfterTheSave()
{
    WindowProbe &w = f->showEditor();
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton); // rank 4 -> 5
    veltrix::PlayerProfile byGame = afterAMission();
    byGame.Rank = 5;
    byGame.HighestMission = 15;
    bool written = false;
    veltrix::setFileFaultHook([&](veltrix::FileOperation op, const std::string &at, std::size_t) {
        if (op == veltrix::FileOperation::Close && !written &&
            at == QDir::toNativeSeparators(profile).toStdString()) {
            written = true;
            fixture::writeFile(profile, fixture::profileBytes(byGame, "Vessa Marr", 240));
        }
        return veltrix::FileFault{};
    });
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    veltrix::setFileFaultHook({});
    QVERIFY(written);
    QTRY_COMPARE(int(f->playerProfile().HighestMission), 15);
    QTest::mouseClick(w.ImgBTie, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    veltrix::PlayerProfile expected = byGame;
    expected.ItemFlags[9] = 1;
    QCOMPARE(fixture::readFile(profile), fixture::profileBytes(expected, "Vessa Marr", 240));
}

// SAVE AS onto an existing file that is no profile asks first, as SAVE does.
void TestBesideGame::saveAsOntoAFileThatIsNoProfileAsks()
{
    WindowProbe &w = f->showEditor();
    const QString notes = f->file(u"notes.sav"_s);
    const QByteArray text = "Remember: the third mission needs the shield.\n";
    fixture::writeFile(notes, text);
    w.SaveDlg->setExecutor(saveTo(notes));
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    f->answers = {false};
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QCOMPARE(f->questions.size(), 1);
    QVERIFY2(f->questions.first().startsWith(notes + u" is not a player profile: it has "_s),
             qPrintable(f->questions.first()));
    QCOMPARE(fixture::readFile(notes), text);
    f->answers = {true};
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QCOMPARE(f->questions.size(), 2);
    veltrix::PlayerProfile mine = pilot();
    mine.Rank = 5;
    QCOMPARE(fixture::readFile(notes), fixture::profileBytes(mine, "Vessa Marr", 240));
}

// A profile that does not look like one, named on the command line: its notice comes once the
// window is shown with its editor panel, not over an empty screen before it.
void TestBesideGame::startUpNoticeWaitsForTheWindow()
{
    veltrix::PlayerProfile odd = pilot();
    odd.Rank = 40;
    fixture::writeFile(profile, fixture::profileBytes(odd, "Vessa Marr", 240));
    QList<bool> shownThen;
    f->app.setNoticeReporter([&](const QString &) {
        shownThen << (f->w && f->w->isVisible() && f->w->PnlEditor->isVisible());
    });
    f->showEditorOn({QDir::toNativeSeparators(profile).toStdString()});
    QCOMPARE(shownThen, QList<bool>{true});
}

// Stepping to a profile that the game has just emptied: no message while it is written, SAVE
// off until it is whole, and then the profile shown.
void TestBesideGame::profileBeingWrittenWhenSteppedTo()
{
    const QString second = f->file(u"Player_02.sav"_s);
    fixture::writeFile(second, QByteArray());
    WindowProbe &w = f->showEditor();
    QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    QVERIFY(!w.BitBtnSave->isEnabled());
    QTest::qWait(3 * toolkit::FileWatch::kSettleMs);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    fixture::writeFile(second, fixture::profileBytes(afterAMission(), "Orrin Vale", 240));
    QTRY_COMPARE(w.LblName->caption().trimmed(), u"Orrin Vale"_s);
    QVERIFY(w.BitBtnSave->isEnabled());
    QCOMPARE(w.LblRank->caption(), u"Major"_s);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
}

// One that stays empty past the patience is reported in a message box; the box goes by
// itself once the game has written the file whole, and the profile is shown.
void TestBesideGame::messageOfABrokenFileGoesWhenItIsWhole()
{
    const QString second = f->file(u"Player_02.sav"_s);
    fixture::writeFile(second, QByteArray());
    WindowProbe &w = f->showEditor();
    f->app.setErrorReporter({}); // the real message box
    const whenmodal::Guard guard(10000);
    bool boxShown = false;
    bool wentByItself = false;
    whenmodal::whenModal(this, [&](QWidget *modal) {
        boxShown = qobject_cast<QMessageBox *>(modal) &&
                   qobject_cast<QMessageBox *>(modal)->text().contains(u"it has 0 bytes"_s);
        fixture::writeFile(second, fixture::profileBytes(afterAMission(), "Orrin Vale", 240));
        const QPointer<QWidget> box = modal;
        wentByItself = QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 5000);
    });
    QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    QTRY_VERIFY(boxShown);
    QVERIFY(wentByItself);
    QTRY_COMPARE(w.LblName->caption().trimmed(), u"Orrin Vale"_s);
    QVERIFY(w.BitBtnSave->isEnabled());
}

QTEST_MAIN(TestBesideGame)
#include "tst_besidegame.moc"
