// Seeing and changing a pilot: name, rank and mission, the two grids, the item pictures.

#include "WindowFixture.h"

using namespace Qt::StringLiterals;

namespace {

QImage picture(const QString &name)
{
    return QImage(u":/pictures/"_s + name + u".bmp"_s).convertToFormat(QImage::Format_RGB32);
}

// A picture as it shows: palette pictures are held as they are read.
QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage xored(QImage image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, image.pixel(x, y) ^ (colour & 0xFFFFFF));
    return image;
}

veltrix::PlayerProfile withRankAndMission(int rank, int mission)
{
    veltrix::PlayerProfile p;
    p.Rank = std::uint8_t(rank);
    p.HighestMission = std::uint8_t(mission);
    return p;
}

// The centre of a grid cell in the grid's own pixels.
QPoint cellCentre(const toolkit::StringGrid *grid, int c, int r)
{
    return grid->cellRect(c, r).center();
}

int countColour(const QImage &image, const QRect &rect, QRgb colour)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

const char *const kItemPictures[13] = {
    "ImgBLaserA",   "ImgBMissileA", "ImgBMissileS", "ImgBTorpedoA", "ImgBTorpedoS",
    "ImgBClusterS", "ImgBBombA",    "ImgBShieldA",  "ImgBFalcon",   "ImgBTie",
    "ImgIBronze",   "ImgISilver",   "ImgIGold",
};

} // namespace

class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    void captionsAndSteppers_data();
    void captionsAndSteppers();
    void steppersChangeTheRecord_data();
    void steppersChangeTheRecord();
    void disabledSteppersGiveNoClick();
    void steppersWorkBeforeTheFirstLoad();
    void nameShowsUpToItsFirstZeroByte();
    void awardCellsStepByButton();
    void passcodeCellsToggle();
    void cellsWorkBeforeTheFirstLoad();
    void focusFrameOnlyOnTheCurrentCell();
    void keyboardMovesTheCurrentCell();
    void cellHints_data();
    void cellHints();
    void viewButtonSwitchesGrids();
    void itemsFollowTheProfile();
    void itemClicksToggleOnce();
};

void TestEditing::captionsAndSteppers_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("mission");
    QTest::addColumn<QString>("rankCaption");
    QTest::addColumn<QString>("missionCaption");
    QTest::addColumn<QString>("enabled"); // rank L, rank R, mission L, mission R
    QTest::newRow("0, 0") << 0 << 0 << u"Trainee"_s << u"Ambush at Mos Eisley"_s << u"-+-+"_s;
    QTest::newRow("1, 4") << 1 << 4 << u"Cadet"_s << u"Liberation of Gerard V"_s << u"++++"_s;
    QTest::newRow("5, 5") << 5 << 5 << u"Flight Leader"_s << u"The Jade Moon"_s << u"++++"_s;
    QTest::newRow("15, 17") << 15 << 17 << u"Supreme Allied Commander"_s
                            << u"The Death Star Trench Run"_s << u"+-++"_s;
    QTest::newRow("mission 18") << 2 << 18 << u"Ensign"_s << u"Battle of Hoth"_s << u"+++-"_s;
    QTest::newRow("mission 19 (filler)")
        << 2 << 19 << u"Ensign"_s << u"There is Nothing Here..."_s << u"++++"_s;
    QTest::newRow("out of the tables")
        << 200 << 23 << u"Unknown rank (200)"_s << u"Unknown mission (23)"_s << u"++++"_s;
    QTest::newRow("byte ends") << 255 << 255 << u"Unknown rank (255)"_s
                               << u"Unknown mission (255)"_s << u"+-+-"_s;
}

void TestEditing::captionsAndSteppers()
{
    QFETCH(int, rank);
    QFETCH(int, mission);
    QFETCH(QString, rankCaption);
    QFETCH(QString, missionCaption);
    QFETCH(QString, enabled);
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, withRankAndMission(rank, mission));
    WindowProbe &w = f.create();
    QCOMPARE(w.LblRank->caption(), rankCaption);
    QCOMPARE(w.LblMission->caption(), missionCaption);
    const QString got = QString(w.SpdBtnRankL->isEnabled() ? u'+' : u'-') +
                        (w.SpdBtnRankR->isEnabled() ? u'+' : u'-') +
                        (w.SpdBtnMisnL->isEnabled() ? u'+' : u'-') +
                        (w.SpdBtnMisnR->isEnabled() ? u'+' : u'-');
    QCOMPARE(got, enabled);
}

void TestEditing::steppersChangeTheRecord_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("mission");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("newRank");
    QTest::addColumn<int>("newMission");
    QTest::newRow("rank 1 down") << 1 << 3 << u"SpdBtnRankL"_s << 0 << 3;
    QTest::newRow("rank 14 up") << 14 << 3 << u"SpdBtnRankR"_s << 15 << 3;
    QTest::newRow("mission 18 down") << 3 << 18 << u"SpdBtnMisnL"_s << 3 << 17;
    QTest::newRow("mission 19 down") << 3 << 19 << u"SpdBtnMisnL"_s << 3 << 18;
    QTest::newRow("mission 19 up") << 3 << 19 << u"SpdBtnMisnR"_s << 3 << 20;
    QTest::newRow("rank 254 up, no wrap after") << 254 << 0 << u"SpdBtnRankR"_s << 255 << 0;
}

void TestEditing::steppersChangeTheRecord()
{
    QFETCH(int, rank);
    QFETCH(int, mission);
    QFETCH(QString, button);
    QFETCH(int, newRank);
    QFETCH(int, newMission);
    fixture::Window f;
    WindowProbe &w = f.showEditor(withRankAndMission(rank, mission));
    auto *b = w.findChild<toolkit::SpeedButton *>(button);
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(int(f.playerProfile().Rank), newRank);
    QCOMPARE(int(f.playerProfile().HighestMission), newMission);
    QCOMPARE(w.SpdBtnRankL->isEnabled(), newRank != 0);
    QCOMPARE(w.SpdBtnRankR->isEnabled(), newRank != 15 && newRank != 255);
    QCOMPARE(w.SpdBtnMisnL->isEnabled(), newMission != 0);
    QCOMPARE(w.SpdBtnMisnR->isEnabled(), newMission != 18 && newMission != 255);
}

// At the tables' last entries and at the byte's end the up steppers are disabled and give no
// click; stepping leaves Save enabled.
void TestEditing::disabledSteppersGiveNoClick()
{
    fixture::Window f;
    const veltrix::PlayerProfile byteEnd = withRankAndMission(255, 255);
    const veltrix::PlayerProfile tableEnd = withRankAndMission(15, 18);
    f.addProfile(u"Player_02.sav"_s, byteEnd);
    WindowProbe &w = f.showEditor(tableEnd);
    for (const veltrix::PlayerProfile &p : {tableEnd, byteEnd}) {
        QVERIFY(!w.SpdBtnRankR->isEnabled() && !w.SpdBtnMisnR->isEnabled());
        QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
        QTest::mouseClick(w.SpdBtnMisnR, Qt::LeftButton);
        QCOMPARE(int(f.playerProfile().Rank), int(p.Rank));
        QCOMPARE(int(f.playerProfile().HighestMission), int(p.HighestMission));
        QTest::mouseClick(w.SpdBtnRankL, Qt::LeftButton);
        QCOMPARE(int(f.playerProfile().Rank), p.Rank - 1);
        QVERIFY(w.BitBtnSave->isEnabled());
        QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    }
}

void TestEditing::steppersWorkBeforeTheFirstLoad()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    QTest::mouseClick(w.SpdBtnMisnR, Qt::LeftButton);
    QCOMPARE(int(f.playerProfile().HighestMission), 1);
    QCOMPARE(w.LblMission->caption(), u"Rendezvous on Barkhesh"_s);
    QCOMPARE(w.LblRank->caption(), u"Trainee"_s);
    QCOMPARE(w.LblName->caption(), u"Welcome to the Veltrix 2.0 -"_s);
    QVERIFY(w.SpdBtnMisnL->isEnabled());
    QVERIFY(!w.SpdBtnRankL->isEnabled());
    QVERIFY(!w.BitBtnSave->isEnabled());
}

void TestEditing::nameShowsUpToItsFirstZeroByte()
{
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, {}, QByteArray("Rex\x95\0hidden tail", 16));
    f.addProfile(u"Player_02.sav"_s, {}, "Kael Dorne");
    WindowProbe &w = f.create();
    QCOMPARE(w.LblName->caption(), u"Rex\u2022"_s);
    w.SpdBtnNameR->onClick(w.SpdBtnNameR);
    QCOMPARE(w.LblName->caption(), u"Kael Dorne         "_s); // 19 characters, blanks kept
}

void TestEditing::awardCellsStepByButton()
{
    fixture::Window f;
    veltrix::PlayerProfile p;
    p.Medals.fill(3);
    p.Medals[veltrix::medalIndexOfCell(1, 0)] = 0;
    WindowProbe &w = f.showEditor(p);
    auto *g = w.StrGridAward;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(g->cell(c, r), (c == 1 && r == 0) ? u"0"_s : u"3"_s);

    QTest::mouseClick(g, Qt::LeftButton, {}, cellCentre(g, 4, 3)); // the filler cell too
    QCOMPARE(g->cell(4, 3), u"0"_s);
    const QImage black = g->grab().toImage();
    QCOMPARE(countColour(black, g->cellRect(4, 3).adjusted(2, 2, -2, -2), qRgb(0, 0, 0)), 35 * 34);
    QTest::mouseClick(g, Qt::RightButton, {}, cellCentre(g, 1, 0));
    QCOMPARE(g->cell(1, 0), u"3"_s);
    QTest::mouseClick(g, Qt::MiddleButton, {}, cellCentre(g, 1, 0));
    QCOMPARE(g->cell(1, 0), u"3"_s);
    fixture::doubleClick(g, Qt::LeftButton, cellCentre(g, 1, 0));
    QCOMPARE(g->cell(1, 0), u"1"_s); // two presses: 3 -> 0 -> 1
    QTest::mouseClick(g, Qt::RightButton, {}, cellCentre(g, 1, 0));
    QCOMPARE(g->cell(1, 0), u"0"_s);
    // The record changes only when saved.
    QCOMPARE(int(f.playerProfile().Medals[veltrix::medalIndexOfCell(1, 0)]), 0);
    QCOMPARE(int(f.playerProfile().Medals[veltrix::medalIndexOfCell(4, 3)]), 3);
}

void TestEditing::passcodeCellsToggle()
{
    fixture::Window f;
    veltrix::PlayerProfile p;
    p.Passcodes[veltrix::passcodeIndexOfCell(6, 4)] = 1;
    WindowProbe &w = f.showEditor(p);
    QTest::mouseClick(w.BitBtnCredits, Qt::LeftButton);
    auto *g = w.StrGridCode;
    QVERIFY(g->isVisible());
    QCOMPARE(g->cell(6, 4), u"1"_s);
    QCOMPARE(g->cell(5, 4), u"0"_s);
    const QImage check = picture(u"ImgCheck"_s);
    QCOMPARE(g->grab().toImage().copy(g->cellRect(6, 4)), check);
    QTest::mouseClick(g, Qt::RightButton, {}, cellCentre(g, 6, 4));
    QCOMPARE(g->cell(6, 4), u"0"_s);
    QTest::mouseClick(g, Qt::MiddleButton, {}, cellCentre(g, 0, 0));
    QCOMPARE(g->cell(0, 0), u"1"_s);
    fixture::doubleClick(g, Qt::LeftButton, cellCentre(g, 2, 2));
    QCOMPARE(g->cell(2, 2), u"0"_s);
}

void TestEditing::cellsWorkBeforeTheFirstLoad()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    auto *a = w.StrGridAward;
    QCOMPARE(a->cell(0, 0), QString());
    QTest::mouseClick(a, Qt::LeftButton, {}, cellCentre(a, 0, 0));
    QCOMPARE(a->cell(0, 0), u"1"_s);
    QTest::mouseClick(a, Qt::RightButton, {}, cellCentre(a, 1, 0));
    QCOMPARE(a->cell(1, 0), u"3"_s);
    QTest::mouseClick(w.BitBtnCredits, Qt::LeftButton);
    auto *c = w.StrGridCode;
    QTest::mouseClick(c, Qt::LeftButton, {}, cellCentre(c, 3, 3));
    QCOMPARE(c->cell(3, 3), u"0"_s);
    QTest::mouseClick(c, Qt::LeftButton, {}, cellCentre(c, 3, 3));
    QCOMPARE(c->cell(3, 3), u"1"_s);
}

void TestEditing::focusFrameOnlyOnTheCurrentCell()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor({});
    w.activateWindow();
    auto *g = w.StrGridAward;
    auto redIn = [g](int c, int r) {
        return countColour(g->grab().toImage(), g->cellRect(c, r), qRgb(255, 0, 0));
    };
    QCOMPARE(redIn(0, 0), 0); // not focused yet
    QTest::mouseClick(g, Qt::LeftButton, {}, cellCentre(g, 2, 1));
    QVERIFY(g->hasFocus());
    QCOMPARE(redIn(2, 1), 2 * 39 + 2 * 38 - 4); // a 1-pixel frame along the inside edge
    QCOMPARE(redIn(0, 0), 0);
    QTest::mouseClick(g, Qt::RightButton, {}, cellCentre(g, 3, 2));
    QCOMPARE(g->cell(3, 2), u"3"_s);
    QCOMPARE(redIn(3, 2), 0); // a right press leaves the current cell where it was
    QCOMPARE(redIn(2, 1), 2 * 39 + 2 * 38 - 4);
    w.BitBtnOpen->setFocus();
    QCOMPARE(redIn(2, 1), 0);
}

void TestEditing::keyboardMovesTheCurrentCell()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor({});
    auto *g = w.StrGridAward;
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Right);
    QTest::keyClick(g, Qt::Key_Down);
    QCOMPARE(QPoint(g->col(), g->row()), QPoint(1, 1));
    QTest::keyClick(g, Qt::Key_End);
    QCOMPARE(g->col(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(g->cell(c, r), u"0"_s);
}

void TestEditing::cellHints_data()
{
    QTest::addColumn<bool>("codes");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<QString>("hint");
    QTest::newRow("award 1,3") << false << 1 << 3 << u"| Chapter 4 Mission 2 : Beggar's Canyon"_s;
    QTest::newRow("award 4,3") << false << 4 << 3
                               << u"| Chapter 4 Mission 5 : There is Nothing Here..."_s;
    QTest::newRow("code 6,4") << true << 6 << 4
                              << u"| 35 \u2022 CAVELIMBOR \u2022 Velocity feedback"_s;
    QTest::newRow("code 4,0") << true << 4 << 0 << u"| 05 \u2022"_s;
}

void TestEditing::cellHints()
{
    QFETCH(bool, codes);
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(QString, hint);
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    if (codes)
        f.bitBtnCreditsClick();
    toolkit::StringGrid *g = codes ? w.StrGridCode : w.StrGridAward;
    fixture::movePointer(g, cellCentre(g, c, r));
    QCOMPARE(toolkit::hint(g), hint);
    auto move = [&](int x, int y) {
        if (codes)
            f.strGridCodeMouseMove(x, y);
        else
            f.strGridAwardMouseMove(x, y);
    };
    // On the separator lines after a cell the cell itself still counts.
    move(0, 0);
    const QRect cell = g->cellRect(c, r);
    move(cell.right() + 1, cell.bottom() + 1);
    QCOMPARE(toolkit::hint(g), hint);
    // Over no cell (a drag that left the grid) the hint stays.
    move(-5, 10);
    QCOMPARE(toolkit::hint(g), hint);
    move(g->width() + 1, 10);
    QCOMPARE(toolkit::hint(g), hint);
}

void TestEditing::viewButtonSwitchesGrids()
{
    fixture::Window f;
    veltrix::PlayerProfile p;
    p.Passcodes[3] = 1;
    WindowProbe &w = f.showEditor(p);
    QVERIFY(w.StrGridAward->isVisible());
    QVERIFY(!w.StrGridCode->isVisible());
    QCOMPARE(w.BitBtnCredits->glyph(), picture(u"ImgCodes"_s));
    QCOMPARE(toolkit::hint(w.BitBtnCredits), u"| View information about passcodes"_s);

    QTest::mouseClick(w.StrGridAward, Qt::LeftButton, {}, cellCentre(w.StrGridAward, 0, 0));
    QTest::mouseClick(w.BitBtnCredits, Qt::LeftButton);
    QVERIFY(w.StrGridCode->isVisible());
    QVERIFY(!w.StrGridAward->isVisible());
    QCOMPARE(w.BitBtnCredits->glyph(), picture(u"ImgAwards"_s));
    QCOMPARE(toolkit::hint(w.BitBtnCredits), u"| View information about awards"_s);
    QCOMPARE(w.StrGridCode->cell(3, 0), u"1"_s);

    QTest::mouseClick(w.BitBtnCredits, Qt::LeftButton);
    QVERIFY(w.StrGridAward->isVisible());
    QCOMPARE(w.BitBtnCredits->glyph(), picture(u"ImgCodes"_s));
    QCOMPARE(w.StrGridAward->cell(0, 0), u"1"_s); // kept while hidden
    // A load changes no view.
    f.bitBtnCreditsClick();
    f.loadProfile();
    QVERIFY(w.StrGridCode->isVisible());
}

void TestEditing::itemsFollowTheProfile()
{
    veltrix::PlayerProfile all;
    all.ItemFlags.fill(1);
    veltrix::PlayerProfile none;
    veltrix::PlayerProfile some;
    some.ItemFlags = {1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0};
    QList<QImage> shown;
    {
        fixture::Window f;
        f.addProfile(u"Player_01.sav"_s, all);
        f.addProfile(u"Player_02.sav"_s, none);
        f.addProfile(u"Player_03.sav"_s, some);
        WindowProbe &w = f.create();
        for (std::size_t i = 0; i < 13; ++i) {
            QCOMPARE(rgb(f.itemPicture(i)->picture()),
                     picture(QString::fromLatin1(kItemPictures[i])));
            QCOMPARE(toolkit::tag(f.itemPicture(i)), 1);
        }
        w.SpdBtnNameR->onClick(w.SpdBtnNameR);
        for (std::size_t i = 0; i < 13; ++i) {
            const QRgb tint = i < 10 ? qRgb(0, 0, 128) : qRgb(0, 128, 128);
            QCOMPARE(rgb(f.itemPicture(i)->picture()),
                     xored(picture(QString::fromLatin1(kItemPictures[i])), tint));
            QCOMPARE(toolkit::tag(f.itemPicture(i)), 0);
        }
        // Clicks before a load do not matter: the load sets every picture from the file.
        QTest::mouseClick(w.ImgBTie, Qt::LeftButton);
        QTest::mouseClick(w.ImgIGold, Qt::LeftButton);
        w.SpdBtnNameR->onClick(w.SpdBtnNameR);
        for (std::size_t i = 0; i < 13; ++i) {
            QCOMPARE(toolkit::tag(f.itemPicture(i)), int(some.ItemFlags[i]));
            shown << f.itemPicture(i)->picture();
        }
    }
    // The same as a load right after start-up.
    fixture::Window fresh;
    fresh.addProfile(u"Player_01.sav"_s, some);
    fresh.create();
    for (std::size_t i = 0; i < 13; ++i)
        QCOMPARE(rgb(shown[qsizetype(i)]), rgb(fresh.itemPicture(i)->picture()));
}

void TestEditing::itemClicksToggleOnce()
{
    fixture::Window f;
    veltrix::PlayerProfile all;
    all.ItemFlags.fill(1);
    WindowProbe &w = f.showEditor(all);
    const QImage plain = rgb(w.ImgIGold->picture());
    QTest::mouseClick(w.ImgIGold, Qt::RightButton);
    QTest::mouseClick(w.ImgIGold, Qt::MiddleButton);
    QCOMPARE(toolkit::tag(w.ImgIGold), 1);
    fixture::doubleClick(w.ImgIGold, Qt::LeftButton);
    QCOMPARE(toolkit::tag(w.ImgIGold), 0);
    QCOMPARE(rgb(w.ImgIGold->picture()), xored(plain, qRgb(0, 128, 128)));
    // What the control paints is its picture.
    QCOMPARE(w.ImgIGold->grab().toImage().convertToFormat(QImage::Format_RGB32),
             rgb(w.ImgIGold->picture()));
    QTest::mouseClick(w.ImgIGold, Qt::LeftButton);
    QCOMPARE(toolkit::tag(w.ImgIGold), 1);
    QCOMPARE(rgb(w.ImgIGold->picture()), plain);
}

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
