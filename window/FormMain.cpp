// The window's form: every control with its place, colours, captions and pictures, the order the
// controls are stacked and tabbed in, their hints and what a screen reader says of them. Which
// handler each event calls, and everything the window does, are the unit's (UnitMain.cpp).

#include "window/FormMain.h"
#include "window/FormGeometry.h"

#include "profile/GameTables.h"
#include "profile/PlayerProfile.h"
#include "resources/Pictures.h"
#include "toolkit/Accessible.h"
#include "toolkit/Control.h"
#include "toolkit/IconFile.h"
#include "toolkit/Screen.h"
#include "veltrix/BuildInfo.h"

#include <QFile>
#include <QFont>
#include <QImageReader>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace form;

namespace {

// An image of the format named, and only that: guessing asks every image plugin first and so
// loads them all (gif, jpeg, ...), for pictures that need at most one.
QImage readImage(QIODevice *device, const char *format)
{
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage picture(const QString &name)
{
    QFile file(veltrix::picturePath(name));
    const QImage image = readImage(&file, "bmp");
    if (image.isNull())
        throw std::runtime_error("The picture " + name.toStdString() + " is missing");
    return image;
}

// A cursor from a Windows cursor file, with the hot spot the file gives it.
QCursor loadCursor(const QString &resource)
{
    std::optional<QCursor> cursor = toolkit::cursorFromFile(resource);
    if (!cursor)
        throw std::runtime_error("The cursor " + resource.toStdString() + " cannot be read");
    return *cursor;
}

QRect toQRect(const form::Rect &r)
{
    return {r.x, r.y, r.w, r.h};
}

} // namespace

namespace form {

void FrmMain::setupUi(toolkit::Form &window)
{
    using namespace toolkit;
    window.setClientSize(windowWidth, windowHeight);
    window.setColor(kBlack);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    window.setFont(font);
    window.setAcceptDrops(true);

    BvlBorder = new Bevel(&window, u"BvlBorder"_s);
    BvlBorder->setKind(Bevel::Kind::RaisedFrame);
    BvlBorder->setGeometry(0, 0, windowWidth, windowHeight);

    // Hidden holders of pictures that other controls draw: the title's halves, the medals and
    // the tick of the grids' cells, the two pictures of the Credits button.
    auto holder = [&window](const QString &name) {
        auto *image = new Image(&window, name);
        image->setGeometry(0, 0, 24, 24);
        image->setVisible(false);
        image->setEnabled(false);
        image->setPicture(picture(name));
        return image;
    };
    ImgLeft = holder(u"ImgLeft"_s);
    ImgRight = holder(u"ImgRight"_s);
    ImgMGold = holder(u"ImgMGold"_s);
    ImgMSilver = holder(u"ImgMSilver"_s);
    ImgMBronze = holder(u"ImgMBronze"_s);
    ImgCheck = holder(u"ImgCheck"_s);
    ImgAwards = holder(u"ImgAwards"_s);
    ImgCodes = holder(u"ImgCodes"_s);

    PnlEditor = new Panel(&window, u"PnlEditor"_s);
    PnlEditor->setGeometry(toQRect(editorPanel));
    PnlEditor->setColor(kBlack);
    PnlEditor->setVisible(false);

    // The title's halves, pure blue see-through.
    ImgListIntro = new ImageList(&window, u"ImgListIntro"_s);
    ImgListIntro->setImageSize(QSize(titleHalfWidth, titleHeight));
    ImgListIntro->addMasked(ImgLeft->picture(), kBlue);
    ImgListIntro->addMasked(ImgRight->picture(), kBlue);
    TmrIntro = new Timer(&window, u"TmrIntro"_s);
    TmrIntro->setInterval(1977);
    OpenDlg = new OpenDialog(&window, u"OpenDlg"_s);
    OpenDlg->setOptions(FileDialog::AllowMultiSelect | FileDialog::FileMustExist);
    OpenDlg->setDefaultExt(u"sav"_s);
    OpenDlg->setFilter(u"Player Profile File (*.SAV)|*.SAV|Player Profile Backup File "
                       u"(*.BAK)|*.BAK|All Files (*.*)|*.*"_s);
    SaveDlg = new SaveDialog(&window, u"SaveDlg"_s);
    SaveDlg->setOptions(FileDialog::OverwritePrompt);
    SaveDlg->setDefaultExt(u"sav"_s);
    SaveDlg->setFilter(u"Player Profile File (*.SAV)|*.SAV|"_s);

    // The editor panel's painted controls, bottom to top.
    QWidget *pnl = PnlEditor;
    auto bevel = [pnl](const QString &name, Bevel::Kind kind, int x, int y, int w, int h) {
        auto *b = new Bevel(pnl, name);
        b->setKind(kind);
        b->setGeometry(x, y, w, h);
        return b;
    };
    auto shape = [pnl](const QString &name, Shape::Kind kind, const QRect &place, QColor pen,
                       QColor fill) {
        auto *s = new Shape(pnl, name);
        s->setKind(kind);
        s->setGeometry(place);
        s->setPenColor(pen);
        s->setFillColor(fill);
        return s;
    };
    auto label = [pnl](const QString &name, int x, int y, int w, int h, QColor colour,
                       Qt::Alignment align, const QString &caption) {
        auto *l = new Label(pnl, name);
        l->setGeometry(x, y, w, h);
        l->setFontColor(colour);
        l->setAlignment(align);
        l->setCaption(caption);
        return l;
    };
    // The pictures of the items, which a click toggles (tag 1: not inverted).
    auto item = [pnl](const QString &name, int x, int y, int w, int h) {
        auto *image = new Image(pnl, name);
        image->setGeometry(x, y, w, h);
        image->setFocusPolicy(Qt::TabFocus); // the keyboard toggles it too
        toolkit::setTag(image, 1);
        image->setPicture(picture(name));
        return image;
    };
    auto upgrade = [item](const QString &name, int x, int y) {
        return item(name, x, y, upgradeWidth, upgradeHeight);
    };
    auto insignia = [item](const QString &name, int y) {
        return item(name, 293, y, insigniaWidth, insigniaHeight);
    };
    // The arrows: every pair shows the pictures of the mission's.
    const QImage leftArrow = picture(u"SpdBtnMisnL"_s), rightArrow = picture(u"SpdBtnMisnR"_s);
    auto stepper = [pnl](const QString &name, int x, int y, bool enabled, const QImage &glyph) {
        auto *b = new SpeedButton(pnl, name);
        b->setGeometry(x, y, stepperSize, stepperSize);
        b->setEnabled(enabled);
        b->setGlyph(glyph);
        return b;
    };

    ShpHint = shape(u"ShpHint"_s, Shape::Kind::Rectangle, {92, 273, 302, 21}, kLime, QColor());
    BvlCorner = bevel(u"BvlCorner"_s, Bevel::Kind::SunkenBox, 292, 0, 104, 99);
    BvlBottom = bevel(u"BvlBottom"_s, Bevel::Kind::SunkenBox, 90, 218, 306, 53);
    ShpRank = shape(u"ShpRank"_s, Shape::Kind::Rectangle, {119, 245, 248, 23}, kAqua, kTeal);
    BvlHint = bevel(u"BvlHint"_s, Bevel::Kind::SunkenBox, 90, 271, 306, 25);
    BvlTop = bevel(u"BvlTop"_s, Bevel::Kind::SunkenBox, 0, 0, 292, 59);
    LblHint = label(u"LblHint"_s, 97, 275, 296, 19, kLime, Qt::AlignLeft, QString());
    BvlAward = bevel(u"BvlAward"_s, Bevel::Kind::SunkenFrame, 89, 59, 203, 159);
    BvlOrden = bevel(u"BvlOrden"_s, Bevel::Kind::SunkenBox, 292, 99, 104, 119);
    ImgIGold = insignia(u"ImgIGold"_s, 100);
    ImgISilver = insignia(u"ImgISilver"_s, 139);
    ImgIBronze = insignia(u"ImgIBronze"_s, 178);
    BvlBonuse = bevel(u"BvlBonuse"_s, Bevel::Kind::SunkenBox, 0, 59, 90, 237);
    ImgBShieldA = upgrade(u"ImgBShieldA"_s, 1, 60);
    ImgBClusterS = upgrade(u"ImgBClusterS"_s, 45, 60);
    ImgBTorpedoS = upgrade(u"ImgBTorpedoS"_s, 45, 107);
    ImgBMissileS = upgrade(u"ImgBMissileS"_s, 1, 107);
    ImgBBombA = upgrade(u"ImgBBombA"_s, 1, 154);
    ImgBMissileA = upgrade(u"ImgBMissileA"_s, 45, 154);
    ImgBLaserA = upgrade(u"ImgBLaserA"_s, 45, 201);
    ImgBTorpedoA = upgrade(u"ImgBTorpedoA"_s, 1, 201);
    ImgBTie = upgrade(u"ImgBTie"_s, 1, 248);
    ImgBFalcon = upgrade(u"ImgBFalcon"_s, 45, 248);
    SpdBtnMisnL = stepper(u"SpdBtnMisnL"_s, 93, 220, false, leftArrow);
    SpdBtnMisnR = stepper(u"SpdBtnMisnR"_s, 370, 220, true, rightArrow);
    ShpMission = shape(u"ShpMission"_s, Shape::Kind::Rectangle, {119, 220, 248, 23}, kAqua, kTeal);
    LblMission = label(u"LblMission"_s, 124, 223, 238, 17, kAqua, Qt::AlignHCenter,
                       u"Zentaria\u00A9: Halvorn\u2122"_s);
    LblRank = label(u"LblRank"_s, 124, 248, 238, 17, kAqua, Qt::AlignHCenter,
                    u"Player Profile and Game Data Editor !"_s);
    SpdBtnRankL = stepper(u"SpdBtnRankL"_s, 93, 245, false, leftArrow);
    SpdBtnRankR = stepper(u"SpdBtnRankR"_s, 370, 245, true, rightArrow);
    ShpName = shape(u"ShpName"_s, Shape::Kind::Rectangle, {29, 33, 234, 23}, kRed, kMaroon);
    SpdBtnNameL = stepper(u"SpdBtnNameL"_s, 3, 33, false, leftArrow);
    SpdBtnNameR = stepper(u"SpdBtnNameR"_s, 266, 33, true, rightArrow);
    LblName = label(u"LblName"_s, 34, 36, 224, 17, kRed, Qt::AlignLeft,
                    u"Welcome to the Veltrix " VELTRIX_VERSION " -"_s);
    SpdBtnCorner = new SpeedButton(pnl, u"SpdBtnCorner"_s);
    SpdBtnCorner->setGeometry(toQRect(cornerButton));
    SpdBtnCorner->setGlyph(picture(u"SpdBtnCorner"_s));
    SpdBtnCorner->setEnabled(false);
    ShpWeb = shape(u"ShpWeb"_s, Shape::Kind::Circle, toQRect(webCircle),
                   QColor(toolkit::classic::kButtonShadow), QColor());
    ShpWeb->setFocusPolicy(Qt::TabFocus);
    // The hand over the web link: cursor 1 of the screen's table.
    Screen::setCursor(1, loadCursor(veltrix::handCursorPath()));
    ShpWeb->setCursor(Screen::cursor(1));

    // The panel's window controls: the five push buttons and the two grids.
    auto button = [pnl](const QString &name, int index, bool enabled, const QString &glyph) {
        auto *b = new BitBtn(pnl, name);
        b->setGeometry(toQRect(pushButtons[index]));
        b->setEnabled(enabled);
        if (!glyph.isEmpty())
            b->setGlyph(picture(glyph));
        return b;
    };
    BitBtnOpen = button(u"BitBtnOpen"_s, 0, true, u"BitBtnOpen"_s);
    BitBtnSave = button(u"BitBtnSave"_s, 1, false, u"BitBtnSave"_s);
    BitBtnSaveAs = button(u"BitBtnSaveAs"_s, 2, false, u"BitBtnSaveAs"_s);
    BitBtnCredits = button(u"BitBtnCredits"_s, 3, true, QString()); // its picture comes on show
    BitBtnQuit = button(u"BitBtnQuit"_s, 4, true, u"BitBtnQuit"_s);

    auto grid = [pnl](const QString &name, const form::Grid &g, QColor colour) {
        auto *s = new StringGrid(pnl, name);
        s->setGeometry(toQRect(g.place));
        s->setColCount(g.cols);
        s->setRowCount(g.rows);
        s->setDefaultColWidth(g.cellWidth);
        s->setDefaultRowHeight(g.cellHeight);
        s->setColor(colour);
        return s;
    };
    StrGridAward = grid(u"StrGridAward"_s, awardGrid, kMaroon);
    StrGridCode = grid(u"StrGridCode"_s, codeGrid, kTeal);

    raiseWindowControls(PnlEditor);
    raiseWindowControls(&window);
    // Reading order: the button bar, the pilot's arrows and the web link, the upgrades row by
    // row, the grid, the insignia, the mission's and the rank's arrows. The mouse gives the
    // focus only to the push buttons and the grids, as before; Tab reaches every control.
    window.setTabOrderList({
        BitBtnOpen,   BitBtnSave,   BitBtnSaveAs, BitBtnCredits, BitBtnQuit,   SpdBtnNameL,
        SpdBtnNameR,  ShpWeb,       ImgBShieldA,  ImgBClusterS,  ImgBMissileS, ImgBTorpedoS,
        ImgBBombA,    ImgBMissileA, ImgBTorpedoA, ImgBLaserA,    ImgBTie,      ImgBFalcon,
        StrGridAward, StrGridCode,  ImgIGold,     ImgISilver,    ImgIBronze,   SpdBtnMisnL,
        SpdBtnMisnR,  SpdBtnRankL,  SpdBtnRankR,
    });
    AssignAccessibility();
}

toolkit::Image *FrmMain::itemPicture(std::size_t flag) const
{
    toolkit::Image *const pictures[veltrix::kItemCount] = {
        ImgBLaserA,   ImgBMissileA, ImgBMissileS, ImgBTorpedoA, ImgBTorpedoS,
        ImgBClusterS, ImgBBombA,    ImgBShieldA,  ImgBFalcon,   ImgBTie,
        ImgIBronze,   ImgISilver,   ImgIGold,
    };
    return pictures[flag];
}

void FrmMain::AssignHints(toolkit::Form &window)
{
    using toolkit::setHint;
    setHint(ShpWeb, u"| Visit \u2022 The Secrets of Zentaria: Halvorn \u2022"_s);
    setHint(SpdBtnCorner,
            u"| 20 December 2026 \u2022 The Veltrix " VELTRIX_VERSION " project \u2022 Anytown "
            u"\u2022 Earth"_s);
    setHint(BitBtnOpen, u"| Open a player profile file..."_s);
    setHint(BitBtnSave, u"| Save changes in this player profile file"_s);
    setHint(BitBtnSaveAs, u"| Save changes in another player profile file..."_s);
    setHint(BitBtnQuit, u"| Exit to the desktop"_s);
    setHint(ImgBTie, u"| TIE-Interceptor"_s);
    setHint(ImgBFalcon, u"| Millennium Falcon"_s);
    setHint(ImgBShieldA, u"| Advanced Shield"_s);
    setHint(ImgBClusterS, u"| Seeker Cluster Missiles"_s);
    setHint(ImgBTorpedoS, u"| Seeker Proton Torpedoes"_s);
    setHint(ImgBMissileS, u"| Seeker Missiles"_s);
    setHint(ImgBBombA, u"| Advanced Bombs"_s);
    setHint(ImgBMissileA, u"| Advanced Missiles"_s);
    setHint(ImgBTorpedoA, u"| Advanced Proton Torpedoes"_s);
    setHint(ImgBLaserA, u"| Advanced Lasers"_s);
    setHint(ImgIGold, u"| Gold Plated Insignia - Secret Mission 3"_s);
    setHint(ImgISilver, u"| Silver Plated Insignia - Secret Mission 2"_s);
    setHint(ImgIBronze, u"| Bronze Plated Insignia - Secret Mission 1"_s);
    setHint(LblRank, u"| Player Rank"_s);
    setHint(LblMission, u"| Player Highest Mission"_s);
    setHint(LblName, u"| Player Name"_s);
    setHint(LblHint, u"| Explanation Line"_s);
    setHint(&window, u"| Welcome to the Zentaria\u00A9: Halvorn\u2122 !"_s);
}

// What a screen reader says of the controls: the captions that the buttons' pictures show, what
// the arrows do and the value they step, each grid cell as the status line explains it and what
// it holds as the cell shows it, the grids' rows and columns, the items as check boxes named by
// their hints.
void FrmMain::AssignAccessibility()
{
    BitBtnOpen->setAccessibleName(u"Open"_s);
    BitBtnSave->setAccessibleName(u"Save"_s);
    BitBtnSaveAs->setAccessibleName(u"Save As"_s);
    BitBtnQuit->setAccessibleName(u"Quit"_s);
    // The view button shows the name of the view a click brings up.
    toolkit::setAccessibleName(BitBtnCredits, [codes = StrGridCode, panel = PnlEditor] {
        return codes->isVisibleTo(panel) ? u"Awards"_s : u"Codes"_s;
    });
    SpdBtnNameL->setAccessibleName(u"Previous pilot"_s);
    SpdBtnNameR->setAccessibleName(u"Next pilot"_s);
    SpdBtnMisnL->setAccessibleName(u"Lower highest mission"_s);
    SpdBtnMisnR->setAccessibleName(u"Higher highest mission"_s);
    SpdBtnRankL->setAccessibleName(u"Lower rank"_s);
    SpdBtnRankR->setAccessibleName(u"Higher rank"_s);
    for (toolkit::SpeedButton *arrow : {SpdBtnMisnL, SpdBtnMisnR})
        toolkit::describeByLabel(arrow, LblMission, u"Highest mission: "_s);
    for (toolkit::SpeedButton *arrow : {SpdBtnRankL, SpdBtnRankR})
        toolkit::describeByLabel(arrow, LblRank, u"Rank: "_s);
    toolkit::setAccessibleRole(SpdBtnCorner, QAccessible::Graphic);
    toolkit::setAccessibleRole(ShpWeb, QAccessible::Link);
    toolkit::setAccessibleRole(LblHint, QAccessible::StatusBar);

    // Asked from outside the handlers: a cell that holds no number says nothing, never throws.
    const auto value = [](const QString &cell) {
        bool ok = false;
        const int v = cell.toInt(&ok, 10);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    const auto words = [](std::string_view s) {
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    };
    StrGridAward->setAccessibleName(u"Medals"_s);
    toolkit::setAccessibleCellName(StrGridAward, [grid = StrGridAward, value, words](int c, int r) {
        const auto name = veltrix::missionNameOfCell(c, r);
        const QString mission = u"Chapter %1 Mission %2: %3"_s.arg(r + 1).arg(c + 1).arg(
            name ? words(*name) : QString());
        const std::optional<int> v = value(grid->cell(c, r));
        if (!v)
            return mission;
        const QString medal = *v == 3   ? u"gold"_s
                              : *v == 2 ? u"silver"_s
                              : *v == 1 ? u"bronze"_s
                                        : u"no"_s;
        return u"%1, %2 medal"_s.arg(mission, medal);
    });
    toolkit::setAccessibleHeaders(
        StrGridAward, [](int r) { return u"Chapter %1"_s.arg(r + 1); },
        [](int c) { return u"Mission %1"_s.arg(c + 1); });
    StrGridCode->setAccessibleName(u"Passcodes"_s);
    toolkit::setAccessibleCellName(StrGridCode, [grid = StrGridCode, value, words](int c, int r) {
        const unsigned index =
            unsigned(veltrix::passcodeIndexOfCell(std::size_t(c), std::size_t(r)));
        // The word to type and what it does, as the status line gives them.
        QString passcode = u"Passcode %1"_s.arg(index + 1);
        if (const auto parts = veltrix::passcodeParts(index)) {
            QStringList told;
            if (!parts->word.empty())
                told << words(parts->word);
            if (!parts->description.empty())
                told << words(parts->description);
            if (!told.isEmpty())
                passcode += u": "_s + told.join(u", "_s);
        }
        const std::optional<int> v = value(grid->cell(c, r));
        if (!v)
            return passcode;
        return passcode + (*v == 1 ? u", entered"_s : u", not entered"_s);
    });
    toolkit::setAccessibleHeaders(
        StrGridCode, [](int r) { return u"Passcodes %1 to %2"_s.arg(r * 7 + 1).arg(r * 7 + 7); },
        {});

    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        toolkit::Image *image = itemPicture(i);
        toolkit::setAccessibleChecked(image, [image] { return toolkit::tag(image) == 1; });
    }
}

} // namespace form
