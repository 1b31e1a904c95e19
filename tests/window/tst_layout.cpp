// The window as it stands after creation: every control's place, state and stacking, the
// pictures it was given, and how the painted result looks.

#include "WindowFixture.h"

#include "toolkit/Screen.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using fixture::onPanel;

namespace {

struct Place
{
    const char *name;
    const char *parent;
    int x, y, w, h;
    bool visible;
    bool enabled;
};

// Every control of the window in creation order: name, parent, geometry, shown, enabled.
const Place kPlaces[] = {
    {"BvlBorder", "FrmMain", 0, 0, 400, 300, true, true},
    {"ImgLeft", "FrmMain", 0, 0, 24, 24, false, false},
    {"ImgRight", "FrmMain", 0, 0, 24, 24, false, false},
    {"ImgMGold", "FrmMain", 0, 0, 24, 24, false, false},
    {"ImgMSilver", "FrmMain", 0, 0, 24, 24, false, false},
    {"ImgMBronze", "FrmMain", 0, 0, 24, 24, false, false},
    {"ImgCheck", "FrmMain", 0, 0, 24, 24, false, false},
    {"ImgAwards", "FrmMain", 0, 0, 24, 24, false, false},
    {"ImgCodes", "FrmMain", 0, 0, 24, 24, false, false},
    {"PnlEditor", "FrmMain", 2, 2, 396, 296, false, true},
    {"BvlTop", "PnlEditor", 0, 0, 292, 59, true, true},
    {"BitBtnOpen", "PnlEditor", 2, 2, 58, 29, true, true},
    {"BitBtnSave", "PnlEditor", 60, 2, 57, 29, true, false},
    {"BitBtnSaveAs", "PnlEditor", 117, 2, 58, 29, true, false},
    {"BitBtnCredits", "PnlEditor", 175, 2, 58, 29, true, true},
    {"BitBtnQuit", "PnlEditor", 233, 2, 57, 29, true, true},
    {"SpdBtnNameL", "PnlEditor", 3, 33, 23, 23, true, false},
    {"ShpName", "PnlEditor", 29, 33, 234, 23, true, true},
    {"LblName", "PnlEditor", 34, 36, 224, 17, true, true},
    {"SpdBtnNameR", "PnlEditor", 266, 33, 23, 23, true, true},
    {"BvlCorner", "PnlEditor", 292, 0, 104, 99, true, true},
    {"SpdBtnCorner", "PnlEditor", 294, 2, 101, 96, true, false},
    {"ShpWeb", "PnlEditor", 338, 61, 13, 13, true, true},
    {"BvlBonuse", "PnlEditor", 0, 59, 90, 237, true, true},
    {"ImgBShieldA", "PnlEditor", 1, 60, 44, 47, true, true},
    {"ImgBClusterS", "PnlEditor", 45, 60, 44, 47, true, true},
    {"ImgBMissileS", "PnlEditor", 1, 107, 44, 47, true, true},
    {"ImgBTorpedoS", "PnlEditor", 45, 107, 44, 47, true, true},
    {"ImgBBombA", "PnlEditor", 1, 154, 44, 47, true, true},
    {"ImgBMissileA", "PnlEditor", 45, 154, 44, 47, true, true},
    {"ImgBTorpedoA", "PnlEditor", 1, 201, 44, 47, true, true},
    {"ImgBLaserA", "PnlEditor", 45, 201, 44, 47, true, true},
    {"ImgBTie", "PnlEditor", 1, 248, 44, 47, true, true},
    {"ImgBFalcon", "PnlEditor", 45, 248, 44, 47, true, true},
    {"BvlOrden", "PnlEditor", 292, 99, 104, 119, true, true},
    {"ImgIGold", "PnlEditor", 293, 100, 102, 39, true, true},
    {"ImgISilver", "PnlEditor", 293, 139, 102, 39, true, true},
    {"ImgIBronze", "PnlEditor", 293, 178, 102, 39, true, true},
    {"BvlAward", "PnlEditor", 89, 59, 203, 159, true, true},
    {"StrGridAward", "PnlEditor", 91, 60, 199, 155, true, true},
    {"StrGridCode", "PnlEditor", 93, 61, 195, 154, true, true},
    {"BvlBottom", "PnlEditor", 90, 218, 306, 53, true, true},
    {"SpdBtnMisnL", "PnlEditor", 93, 220, 23, 23, true, false},
    {"ShpMission", "PnlEditor", 119, 220, 248, 23, true, true},
    {"LblMission", "PnlEditor", 124, 223, 238, 17, true, true},
    {"SpdBtnMisnR", "PnlEditor", 370, 220, 23, 23, true, true},
    {"SpdBtnRankL", "PnlEditor", 93, 245, 23, 23, true, false},
    {"ShpRank", "PnlEditor", 119, 245, 248, 23, true, true},
    {"LblRank", "PnlEditor", 124, 248, 238, 17, true, true},
    {"SpdBtnRankR", "PnlEditor", 370, 245, 23, 23, true, true},
    {"BvlHint", "PnlEditor", 90, 271, 306, 25, true, true},
    {"ShpHint", "PnlEditor", 92, 273, 302, 21, true, true},
    {"LblHint", "PnlEditor", 97, 275, 296, 19, true, true},
};

const char *const kPaintedOrder[] = {
    "ShpHint",      "BvlCorner",   "BvlBottom",    "ShpRank",      "BvlHint",      "BvlTop",
    "LblHint",      "BvlAward",    "BvlOrden",     "ImgIGold",     "ImgISilver",   "ImgIBronze",
    "BvlBonuse",    "ImgBShieldA", "ImgBClusterS", "ImgBTorpedoS", "ImgBMissileS", "ImgBBombA",
    "ImgBMissileA", "ImgBLaserA",  "ImgBTorpedoA", "ImgBTie",      "ImgBFalcon",   "SpdBtnMisnL",
    "SpdBtnMisnR",  "ShpMission",  "LblMission",   "LblRank",      "SpdBtnRankL",  "SpdBtnRankR",
    "ShpName",      "SpdBtnNameL", "SpdBtnNameR",  "LblName",      "SpdBtnCorner", "ShpWeb",
};

QImage picture(const QString &name)
{
    return QImage(u":/pictures/"_s + name + u".bmp"_s).convertToFormat(QImage::Format_RGB32);
}

int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

QRgb rgb(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void everyControlStandsAsDesigned_data();
    void everyControlStandsAsDesigned();
    void windowSettings();
    void stackingAndTabOrder();
    void tabGoesInReadingOrder();
    void creationGivesPicturesCursorAndTitle();
    void onlyTheBorderShowsBeforeThePanel();
    void paintedEditorPanel();
};

void TestLayout::everyControlStandsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    for (const Place &p : kPlaces)
        QTest::newRow(p.name) << QString::fromLatin1(p.name) << QString::fromLatin1(p.parent)
                              << QRect(p.x, p.y, p.w, p.h) << p.visible << p.enabled;
}

void TestLayout::everyControlStandsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    fixture::Window f;
    WindowProbe &w = f.create(false);
    auto *control = w.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(!control->isHidden(), visible);
    QCOMPARE(control->isEnabled(), enabled);
    // Nothing but the status line and the profile refresh assign hints.
    QCOMPARE(toolkit::hint(control), QString());
}

void TestLayout::windowSettings()
{
    fixture::Window f;
    WindowProbe &w = f.create(false);
    QCOMPARE(w.size(), QSize(400, 300));
    QCOMPARE(w.minimumSize(), w.maximumSize()); // cannot be resized
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.windowTitle(), u"Veltrix 2.0"_s);
    QCOMPARE(f.app.title(), u"Veltrix 2.0"_s);
    QCOMPARE(w.TmrIntro->interval(), 1977);
    QVERIFY(!w.TmrIntro->enabled());
    QCOMPARE(toolkit::tag(w.TmrIntro), 0);
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        QCOMPARE(toolkit::tag(f.itemPicture(i)), 1);
    QCOMPARE(w.LblName->caption(), u"Welcome to the Veltrix 2.0 -"_s);
    QCOMPARE(w.LblMission->caption(), u"Zentaria\u00A9: Halvorn\u2122"_s);
    QCOMPARE(w.LblRank->caption(), u"Player Profile and Game Data Editor !"_s);
    QCOMPARE(w.LblHint->caption(), QString());
    QCOMPARE(w.StrGridAward->colCount(), 5);
    QCOMPARE(w.StrGridAward->rowCount(), 4);
    QCOMPARE(w.StrGridCode->colCount(), 7);
    QCOMPARE(w.StrGridCode->rowCount(), 5);
    QCOMPARE(w.StrGridCode->color(), QColor(0, 128, 128));
    QCOMPARE(w.ImgListIntro->imageSize(), QSize(289, 300));
    QCOMPARE(w.BitBtnCredits->glyph(), QImage()); // its picture comes with the first show
}

namespace {

// The controls in the order Tab goes through them.
QList<QWidget *> tabChain(WindowProbe &w)
{
    return {w.BitBtnOpen,   w.BitBtnSave,   w.BitBtnSaveAs, w.BitBtnCredits, w.BitBtnQuit,
            w.SpdBtnNameL,  w.SpdBtnNameR,  w.ShpWeb,       w.ImgBShieldA,   w.ImgBClusterS,
            w.ImgBMissileS, w.ImgBTorpedoS, w.ImgBBombA,    w.ImgBMissileA,  w.ImgBTorpedoA,
            w.ImgBLaserA,   w.ImgBTie,      w.ImgBFalcon,   w.StrGridAward,  w.StrGridCode,
            w.ImgIGold,     w.ImgISilver,   w.ImgIBronze,   w.SpdBtnMisnL,   w.SpdBtnMisnR,
            w.SpdBtnRankL,  w.SpdBtnRankR};
}

} // namespace

// Tab goes in reading order, round and round, past what cannot take the focus (the grid that
// is hidden, the arrows that are off); Shift+Tab goes back.
void TestLayout::tabGoesInReadingOrder()
{
    fixture::Window f;
    veltrix::PlayerProfile p;
    p.Rank = 4;
    p.HighestMission = 7;
    f.addProfile(u"Player_02.sav"_s, p);
    WindowProbe &w = f.showEditor(p);
    QList<QWidget *> reachable;
    for (QWidget *control : tabChain(w)) {
        if (control->isEnabled() && control->isVisible())
            reachable << control;
    }
    QCOMPARE(reachable.size(), 25); // all but the left name arrow and the hidden grid
    QList<QWidget *> reached;
    for (qsizetype i = 0; i <= reachable.size(); ++i) {
        QTest::keyClick(&w, Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    QCOMPARE(reached, reachable + QList<QWidget *>{reachable.first()});
    QTest::keyClick(&w, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), reachable.last());
}

void TestLayout::stackingAndTabOrder()
{
    fixture::Window f;
    WindowProbe &w = f.create(false);
    QStringList painted, windows;
    for (QObject *child : w.PnlEditor->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            (toolkit::isWindowControl(widget) ? windows : painted) << widget->objectName();
    }
    QStringList expected;
    for (const char *name : kPaintedOrder)
        expected << QString::fromLatin1(name);
    QCOMPARE(painted, expected);
    QCOMPARE(windows.size(), 7);
    // Window controls lie above every painted control of the panel.
    const QObjectList children = w.PnlEditor->children();
    qsizetype lastPainted = -1, firstWindow = children.size();
    for (qsizetype i = 0; i < children.size(); ++i) {
        auto *widget = qobject_cast<QWidget *>(children[i]);
        if (!widget)
            continue;
        if (toolkit::isWindowControl(widget))
            firstWindow = std::min(firstWindow, i);
        else
            lastPainted = i;
    }
    QVERIFY(lastPainted < firstWindow);

    // The mouse gives the focus only to the push buttons and the grids, Tab to every control.
    for (QWidget *control : tabChain(w)) {
        const bool byMouse = toolkit::isWindowControl(control);
        QCOMPARE(control->focusPolicy(), byMouse ? Qt::StrongFocus : Qt::TabFocus);
    }
    for (const toolkit::Image *holder : {w.ImgLeft, w.ImgMGold})
        QCOMPARE(holder->focusPolicy(), Qt::NoFocus);
}

void TestLayout::creationGivesPicturesCursorAndTitle()
{
    fixture::Window f;
    WindowProbe &w = f.create(false);
    const QImage left = picture(u"SpdBtnMisnL"_s), right = picture(u"SpdBtnMisnR"_s);
    QCOMPARE(w.SpdBtnMisnL->glyph(), left);
    QCOMPARE(w.SpdBtnNameL->glyph(), left);
    QCOMPARE(w.SpdBtnRankL->glyph(), left);
    QCOMPARE(w.SpdBtnNameR->glyph(), right);
    QCOMPARE(w.SpdBtnRankR->glyph(), right);
    QCOMPARE(w.ImgListIntro->count(), 2);
    QCOMPARE(w.ImgLeft->picture().convertToFormat(QImage::Format_RGB32), picture(u"ImgLeft"_s));

    // The hand: cursor 1 of the screen table, and the web circle's cursor.
    const QCursor hand = toolkit::Screen::cursor(1);
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    QCOMPARE(hand.hotSpot(), QPoint(0, 0));
    QCOMPARE(hand.pixmap().size(), QSize(32, 32));
    QCOMPARE(w.ShpWeb->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(w.ShpWeb->cursor().pixmap().toImage(), hand.pixmap().toImage());
    QCOMPARE(w.SpdBtnCorner->cursor().shape(), Qt::ArrowCursor);
}

// Until the intro has slid the halves apart, the window is the title picture and its border.
void TestLayout::onlyTheBorderShowsBeforeThePanel()
{
    fixture::Window f;
    WindowProbe &w = f.create();
    QVERIFY(w.TmrIntro->enabled());
    QVERIFY(!w.PnlEditor->isVisible());
    const QImage shot = w.grab().toImage();
    QCOMPARE(rgb(shot, 0, 150), qRgb(255, 255, 255) & 0xFFFFFF); // raised frame: light outside
    QCOMPARE(rgb(shot, 1, 150), qRgb(128, 128, 128) & 0xFFFFFF);
    QCOMPARE(rgb(shot, 399, 150), qRgb(128, 128, 128) & 0xFFFFFF);
    QCOMPARE(rgb(shot, 398, 150), qRgb(255, 255, 255) & 0xFFFFFF);
    QCOMPARE(rgb(shot, 200, 0), qRgb(255, 255, 255) & 0xFFFFFF);
    QCOMPARE(rgb(shot, 200, 299), qRgb(128, 128, 128) & 0xFFFFFF);
    // Inside the border: the two halves, fitted together at 0 and 111.
    const QImage l = picture(u"ImgLeft"_s), r = picture(u"ImgRight"_s);
    int checked = 0;
    for (int y = 2; y < 298; y += 7) {
        for (int x = 2; x < 398; x += 5) {
            const bool inRight = x >= 111 && rgb(r, x - 111, y) != 0x0000FF;
            const QRgb expected = inRight ? rgb(r, x - 111, y) : x < 289 ? rgb(l, x, y) : 0;
            QCOMPARE(rgb(shot, x, y), expected);
            ++checked;
        }
    }
    QVERIFY(checked > 1000);
}

void TestLayout::paintedEditorPanel()
{
    fixture::Window f;
    veltrix::PlayerProfile p;
    p.Medals[veltrix::medalIndexOfCell(4, 3)] = 3;
    WindowProbe &w = f.showEditor(p);
    QVERIFY(w.PnlEditor->isVisible());
    const QImage shot = w.grab().toImage();

    // The award grid: black cells, maroon lines after each column and row, no strip at the
    // right or bottom edge; the last cell shows its medal to its last pixel.
    const QImage grid = w.StrGridAward->grab().toImage();
    QCOMPARE(grid.size(), QSize(199, 155));
    for (int c = 0; c < 4; ++c)
        QCOMPARE(rgb(grid, c * 40 + 39, 5), 0x800000u);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(rgb(grid, 5, r * 39 + 38), 0x800000u);
    QCOMPARE(rgb(grid, 0, 0), 0u);
    QCOMPARE(rgb(grid, 198, 5), 0u); // last column of the first row's last (empty) cell
    QCOMPARE(rgb(grid, 5, 154), 0u); // last row
    const QImage gold = picture(u"ImgMGold"_s);
    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 39; ++x)
            QCOMPARE(rgb(grid, 160 + x, 117 + y), rgb(gold, x, y));

    // Button words stand on the button face: no lime anywhere on the bar.
    const QImage bar = shot.copy(QRect(onPanel(2, 2), QSize(288, 29)));
    QCOMPARE(countColour(bar, qRgb(0, 255, 0)), 0);
    QVERIFY(countColour(bar, qRgb(0, 0, 0)) > 200);
    QVERIFY(countColour(bar, qRgb(192, 192, 192)) > 2000);

    // An enabled stepper: the black square with an aqua frame and arrow, no face behind it.
    const QImage right = w.SpdBtnMisnR->grab().toImage();
    QVERIFY(countColour(right, qRgb(0, 255, 255)) > 40);
    QVERIFY(countColour(right, qRgb(0, 0, 0)) > 250);
    QVERIFY(countColour(right, qRgb(192, 192, 192)) <= 2);
    QCOMPARE(countColour(right, qRgb(128, 128, 0)), 0);
    // A disabled one: the greyed picture, no aqua.
    QVERIFY(!w.SpdBtnMisnL->isEnabled());
    const QImage left = w.SpdBtnMisnL->grab().toImage();
    QCOMPARE(countColour(left, qRgb(0, 255, 255)), 0);
    QVERIFY(countColour(left, qRgb(128, 128, 128)) > 100);

    // The name stands at the left of its label, the rank in the middle of its own.
    // Ink: whatever differs from the rectangle behind the label, seen at its top-left pixel.
    const auto inkMargins = [](const QImage &image) {
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (rgb(image, x, y) != rgb(image, 0, 0)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair(first, image.width() - 1 - last);
    };
    const auto [nameLeft, nameRight] = inkMargins(w.LblName->grab().toImage());
    QVERIFY2(nameLeft <= 2 && nameRight > 100, qPrintable(u"%1 %2"_s.arg(nameLeft).arg(nameRight)));
    const auto [rankLeft, rankRight] = inkMargins(w.LblRank->grab().toImage());
    QVERIFY2(rankLeft > 50 && std::abs(rankLeft - rankRight) <= 2,
             qPrintable(u"%1 %2"_s.arg(rankLeft).arg(rankRight)));

    // Bevels: the status line's sunken box, shadow above and light below.
    QCOMPARE(rgb(shot, onPanel(200, 271).x(), onPanel(200, 271).y()), 0x808080u);
    QCOMPARE(rgb(shot, onPanel(200, 295).x(), onPanel(200, 295).y()), 0xFFFFFFu);
    // The web circle's outline in the button shadow over the corner picture.
    QCOMPARE(rgb(shot, onPanel(344, 61).x(), onPanel(344, 61).y()), 0x808080u);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
