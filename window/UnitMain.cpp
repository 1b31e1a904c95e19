#include "window/UnitMain.h"

#include "library/FolderScan.h"
#include "library/ProfileFolder.h"
#include "library/ProfilePaths.h"
#include "library/Saving.h"
#include "profile/GameTables.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileFile.h"
#include "profile/Windows1252.h"
#include "resources/Pictures.h"
#include "toolkit/Accessible.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"
#include "toolkit/IconFile.h"
#include "toolkit/Invoke.h"
#include "toolkit/Screen.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QUrl>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"Veltrix 2.0"_s;

// "www.halvorn-secrets.example/", each character raised by its position.
const QByteArray kWebAddress =
    QByteArray::fromHex("78797a326d67737e787c793980737282768686427a8e78858986804b");

const QColor kBlack(0, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kTeal(0, 128, 128);
const QColor kAqua(0, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kLime(0, 255, 0);
const QColor kBlue(0, 0, 255);

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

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

// The character of a control's name that tells paired controls apart, counting from 1.
QChar nameChar(const QObject *sender, int position)
{
    const QString name = sender ? sender->objectName() : QString();
    return name.size() >= position ? name.at(position - 1) : QChar();
}

// One down for the left button of a pair of steppers, one up for the right one, within a byte.
void stepByte(std::uint8_t &value, const QObject *stepper)
{
    const QChar which = nameChar(stepper, 11);
    if (which == u'L' && value > 0)
        --value;
    else if (which == u'R' && value < 255)
        ++value;
}

// A cursor from a Windows cursor file, with the hot spot the file gives it.
QCursor loadCursor(const QString &resource)
{
    std::optional<QCursor> cursor = toolkit::cursorFromFile(resource);
    if (!cursor)
        throw std::runtime_error("The cursor " + resource.toStdString() + " cannot be read");
    return *cursor;
}

// The number in a grid cell. The cells hold only numbers the window put there, or nothing
// before the first profile is loaded: any other text is a fault and says so.
std::optional<int> cellValue(const QString &cell)
{
    if (cell.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = cell.toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error("'" + cell.toStdString() + "' is not a valid integer value");
    return value;
}

// Every cell of a grid with the element of `values` that it shows, by the grid's cell-to-index
// rule, row by row.
template<typename Values, typename IndexOfCell, typename Visit>
void forEachCell(const toolkit::StringGrid &grid, Values &values, IndexOfCell indexOfCell,
                 Visit visit)
{
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c)
            visit(c, r, values[indexOfCell(std::size_t(c), std::size_t(r))]);
}

template<typename Values, typename IndexOfCell>
void fillGrid(toolkit::StringGrid &grid, const Values &values, IndexOfCell indexOfCell)
{
    forEachCell(grid, values, indexOfCell,
                [&](int c, int r, auto value) { grid.setCell(c, r, QString::number(value)); });
}

template<typename Values, typename IndexOfCell>
void readGrid(const toolkit::StringGrid &grid, Values &values, IndexOfCell indexOfCell)
{
    forEachCell(grid, values, indexOfCell, [&](int c, int r, auto &value) {
        value = quint8(cellValue(grid.cell(c, r)).value_or(0) & 0xFF);
    });
}

// A path of the core as Qt's file classes take it (the inverse of toolkit::nativePath).
QString qtPath(const std::string &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

// Readings of a changed profile that may find it half-written before that is an error: the
// game cuts the file to nothing and then writes it anew, a moment later.
constexpr int kUnreadableReadings = 6;

// "the rank, 35 passcodes and 1 medal": what the fields are, counted by kind.
QString summary(const std::vector<veltrix::Field> &fields)
{
    using veltrix::FieldKind;
    const auto count = [&](FieldKind kind) {
        return std::count_if(fields.begin(), fields.end(),
                             [kind](veltrix::Field f) { return f.kind == kind; });
    };
    QStringList parts;
    if (count(FieldKind::Rank))
        parts << u"the rank"_s;
    if (count(FieldKind::HighestMission))
        parts << u"the highest mission"_s;
    const auto some = [&](FieldKind kind, const QString &one, const QString &many) {
        if (const auto n = count(kind))
            parts << u"%1 %2"_s.arg(n).arg(n == 1 ? one : many);
    };
    some(FieldKind::Medal, u"medal"_s, u"medals"_s);
    some(FieldKind::Passcode, u"passcode"_s, u"passcodes"_s);
    some(FieldKind::Item, u"item"_s, u"items"_s);
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last : parts.join(u", "_s) + u" and "_s + last;
}

// "<path> does not look like a player profile: <why>."; empty when it does.
QString notAProfile(const std::string &path, const veltrix::PlayerProfile &profile)
{
    QStringList why;
    for (const std::string &doubt : veltrix::profileDoubts(profile))
        why << QString::fromStdString(doubt);
    if (why.isEmpty())
        return {};
    return u"%1 does not look like a player profile: %2."_s.arg(QString::fromStdString(path),
                                                                why.join(u"; "_s));
}

// The mouse button that a key stands for on a grid cell: Space, Enter and + the left one, - the
// right one; no button for any other key.
Qt::MouseButton cellButtonOfKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Plus:
        return Qt::LeftButton;
    case Qt::Key_Minus:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}

// Saved, but the user counts on a backup that is not there: say so. A save onto the file itself
// wants none, and Save As throws before writing when its copy fails.
void reportMissingBackup(const std::string &path, const veltrix::SaveResult &saved)
{
    if (!saved.copy && !saved.copy.sameFile)
        toolkit::Application::instance()->showError(
            QString::fromStdString("The changes were saved in " + path +
                                   ", but no backup was made. " + saved.copy.reason));
}

} // namespace

QString restoreWebAddress(const QByteArray &scrambled)
{
    QByteArray plain = scrambled;
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char((quint8(plain[i]) - (i + 1)) & 0xFF);
    return u"http://"_s + QString::fromLatin1(plain);
}

FrmMainServices FrmMainServices::defaults()
{
    FrmMainServices s;
    s.registry = veltrix::machineRegistry();
    s.virtualStore = veltrix::VirtualStoreEnvironment::fromProcess();
    s.openUrl = [](const QString &address) { QDesktopServices::openUrl(QUrl(address)); };
    return s;
}

TFrmMain::TFrmMain(FrmMainServices services, QWidget *parent)
    : toolkit::Form(parent, u"FrmMain"_s), m_services(std::move(services))
{
    buildControls();
    m_watch = new toolkit::FileWatch(this);
    m_watch->onChange = [this] { ProfileFileChanged(); };
    FormCreate();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::buildControls()
{
    using namespace toolkit;
    setClientSize(400, 300);
    setColor(kBlack);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    setFont(font);
    setAcceptDrops(true);
    // A handler of this window as a control's event.
    const auto handler = [this](auto method) { return std::bind_front(method, this); };
    onShow = handler(&TFrmMain::FormShow);
    onClose = handler(&TFrmMain::FormClose);
    onPaint = handler(&TFrmMain::FormPaint);

    BvlBorder = new Bevel(this, u"BvlBorder"_s);
    BvlBorder->setKind(Bevel::Kind::RaisedFrame);
    BvlBorder->setGeometry(0, 0, 400, 300);

    auto holder = [this](const QString &name) {
        auto *image = new Image(this, name);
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

    PnlEditor = new Panel(this, u"PnlEditor"_s);
    PnlEditor->setGeometry(2, 2, 396, 296);
    PnlEditor->setColor(kBlack);
    PnlEditor->setVisible(false);

    ImgListIntro = new ImageList(this, u"ImgListIntro"_s);
    ImgListIntro->setImageSize(QSize(289, 300));
    TmrIntro = new Timer(this, u"TmrIntro"_s);
    TmrIntro->setInterval(1977);
    TmrIntro->onTimer = handler(&TFrmMain::TmrIntroTimer);
    OpenDlg = new OpenDialog(this, u"OpenDlg"_s);
    OpenDlg->setOptions(FileDialog::AllowMultiSelect | FileDialog::FileMustExist);
    SaveDlg = new SaveDialog(this, u"SaveDlg"_s);
    SaveDlg->setOptions(FileDialog::OverwritePrompt);

    // The editor panel's painted controls, bottom to top.
    QWidget *pnl = PnlEditor;
    auto bevel = [pnl](const QString &name, Bevel::Kind kind, int x, int y, int w, int h) {
        auto *b = new Bevel(pnl, name);
        b->setKind(kind);
        b->setGeometry(x, y, w, h);
        return b;
    };
    auto shape = [pnl](const QString &name, Shape::Kind kind, int x, int y, int w, int h,
                       QColor pen, QColor fill) {
        auto *s = new Shape(pnl, name);
        s->setKind(kind);
        s->setGeometry(x, y, w, h);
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
    auto item = [pnl](const QString &name, int x, int y, int w, int h) {
        auto *image = new Image(pnl, name);
        image->setGeometry(x, y, w, h);
        image->setFocusPolicy(Qt::TabFocus); // the keyboard toggles it too
        toolkit::setTag(image, 1);
        image->setPicture(picture(name));
        return image;
    };
    auto stepper = [pnl](const QString &name, int x, int y, bool enabled) {
        auto *b = new SpeedButton(pnl, name);
        b->setGeometry(x, y, 23, 23);
        b->setEnabled(enabled);
        return b;
    };

    ShpHint = shape(u"ShpHint"_s, Shape::Kind::Rectangle, 92, 273, 302, 21, kLime, QColor());
    BvlCorner = bevel(u"BvlCorner"_s, Bevel::Kind::SunkenBox, 292, 0, 104, 99);
    BvlBottom = bevel(u"BvlBottom"_s, Bevel::Kind::SunkenBox, 90, 218, 306, 53);
    ShpRank = shape(u"ShpRank"_s, Shape::Kind::Rectangle, 119, 245, 248, 23, kAqua, kTeal);
    BvlHint = bevel(u"BvlHint"_s, Bevel::Kind::SunkenBox, 90, 271, 306, 25);
    BvlTop = bevel(u"BvlTop"_s, Bevel::Kind::SunkenBox, 0, 0, 292, 59);
    LblHint = label(u"LblHint"_s, 97, 275, 296, 19, kLime, Qt::AlignLeft, QString());
    BvlAward = bevel(u"BvlAward"_s, Bevel::Kind::SunkenFrame, 89, 59, 203, 159);
    BvlOrden = bevel(u"BvlOrden"_s, Bevel::Kind::SunkenBox, 292, 99, 104, 119);
    ImgIGold = item(u"ImgIGold"_s, 293, 100, 102, 39);
    ImgISilver = item(u"ImgISilver"_s, 293, 139, 102, 39);
    ImgIBronze = item(u"ImgIBronze"_s, 293, 178, 102, 39);
    BvlBonuse = bevel(u"BvlBonuse"_s, Bevel::Kind::SunkenBox, 0, 59, 90, 237);
    ImgBShieldA = item(u"ImgBShieldA"_s, 1, 60, 44, 47);
    ImgBClusterS = item(u"ImgBClusterS"_s, 45, 60, 44, 47);
    ImgBTorpedoS = item(u"ImgBTorpedoS"_s, 45, 107, 44, 47);
    ImgBMissileS = item(u"ImgBMissileS"_s, 1, 107, 44, 47);
    ImgBBombA = item(u"ImgBBombA"_s, 1, 154, 44, 47);
    ImgBMissileA = item(u"ImgBMissileA"_s, 45, 154, 44, 47);
    ImgBLaserA = item(u"ImgBLaserA"_s, 45, 201, 44, 47);
    ImgBTorpedoA = item(u"ImgBTorpedoA"_s, 1, 201, 44, 47);
    ImgBTie = item(u"ImgBTie"_s, 1, 248, 44, 47);
    ImgBFalcon = item(u"ImgBFalcon"_s, 45, 248, 44, 47);
    SpdBtnMisnL = stepper(u"SpdBtnMisnL"_s, 93, 220, false);
    SpdBtnMisnL->setGlyph(picture(u"SpdBtnMisnL"_s));
    SpdBtnMisnR = stepper(u"SpdBtnMisnR"_s, 370, 220, true);
    SpdBtnMisnR->setGlyph(picture(u"SpdBtnMisnR"_s));
    ShpMission = shape(u"ShpMission"_s, Shape::Kind::Rectangle, 119, 220, 248, 23, kAqua, kTeal);
    LblMission = label(u"LblMission"_s, 124, 223, 238, 17, kAqua, Qt::AlignHCenter,
                       u"Zentaria\u00A9: Halvorn\u2122"_s);
    LblRank = label(u"LblRank"_s, 124, 248, 238, 17, kAqua, Qt::AlignHCenter,
                    u"Player Profile and Game Data Editor !"_s);
    SpdBtnRankL = stepper(u"SpdBtnRankL"_s, 93, 245, false);
    SpdBtnRankR = stepper(u"SpdBtnRankR"_s, 370, 245, true);
    ShpName = shape(u"ShpName"_s, Shape::Kind::Rectangle, 29, 33, 234, 23, kRed, kMaroon);
    SpdBtnNameL = stepper(u"SpdBtnNameL"_s, 3, 33, false);
    SpdBtnNameR = stepper(u"SpdBtnNameR"_s, 266, 33, true);
    LblName = label(u"LblName"_s, 34, 36, 224, 17, kRed, Qt::AlignLeft,
                    u"Welcome to the Veltrix 2.0 -"_s);
    SpdBtnCorner = new SpeedButton(pnl, u"SpdBtnCorner"_s);
    SpdBtnCorner->setGeometry(294, 2, 101, 96);
    SpdBtnCorner->setGlyph(picture(u"SpdBtnCorner"_s));
    SpdBtnCorner->setEnabled(false);
    ShpWeb = shape(u"ShpWeb"_s, Shape::Kind::Circle, 338, 61, 13, 13,
                   QColor(toolkit::classic::kButtonShadow), QColor());
    ShpWeb->setFocusPolicy(Qt::TabFocus);

    // The panel's window controls: the five push buttons and the two grids.
    auto button = [pnl](const QString &name, int x, int w, bool enabled, const QString &glyph) {
        auto *b = new BitBtn(pnl, name);
        b->setGeometry(x, 2, w, 29);
        b->setEnabled(enabled);
        if (!glyph.isEmpty())
            b->setGlyph(picture(glyph));
        return b;
    };
    BitBtnOpen = button(u"BitBtnOpen"_s, 2, 58, true, u"BitBtnOpen"_s);
    BitBtnSave = button(u"BitBtnSave"_s, 60, 57, false, u"BitBtnSave"_s);
    BitBtnSaveAs = button(u"BitBtnSaveAs"_s, 117, 58, false, u"BitBtnSaveAs"_s);
    BitBtnCredits = button(u"BitBtnCredits"_s, 175, 58, true, QString());
    BitBtnQuit = button(u"BitBtnQuit"_s, 233, 57, true, u"BitBtnQuit"_s);

    auto grid = [pnl](const QString &name, int x, int y, int w, int h, int cols, int rows, int cw,
                      int ch, QColor colour) {
        auto *g = new StringGrid(pnl, name);
        g->setGeometry(x, y, w, h);
        g->setColCount(cols);
        g->setRowCount(rows);
        g->setDefaultColWidth(cw);
        g->setDefaultRowHeight(ch);
        g->setColor(colour);
        return g;
    };
    StrGridAward = grid(u"StrGridAward"_s, 91, 60, 199, 155, 5, 4, 39, 38, kMaroon);
    StrGridCode = grid(u"StrGridCode"_s, 93, 61, 195, 154, 7, 5, 27, 30, kTeal);

    raiseWindowControls(PnlEditor);
    raiseWindowControls(this);
    // Reading order: the button bar, the pilot's arrows and the web link, the upgrades row by
    // row, the grid, the insignia, the mission's and the rank's arrows. The mouse gives the
    // focus only to the push buttons and the grids, as before; Tab reaches every control.
    setTabOrderList({
        BitBtnOpen,   BitBtnSave,   BitBtnSaveAs, BitBtnCredits, BitBtnQuit,   SpdBtnNameL,
        SpdBtnNameR,  ShpWeb,       ImgBShieldA,  ImgBClusterS,  ImgBMissileS, ImgBTorpedoS,
        ImgBBombA,    ImgBMissileA, ImgBTorpedoA, ImgBLaserA,    ImgBTie,      ImgBFalcon,
        StrGridAward, StrGridCode,  ImgIGold,     ImgISilver,    ImgIBronze,   SpdBtnMisnL,
        SpdBtnMisnR,  SpdBtnRankL,  SpdBtnRankR,
    });

    // Events.
    BitBtnOpen->onClick = handler(&TFrmMain::BitBtnOpenClick);
    BitBtnSave->onClick = handler(&TFrmMain::BitBtnSaveClick);
    BitBtnSaveAs->onClick = handler(&TFrmMain::BitBtnSaveAsClick);
    BitBtnCredits->onClick = handler(&TFrmMain::BitBtnCreditsClick);
    BitBtnQuit->onClick = handler(&TFrmMain::BitBtnQuitClick);
    for (auto *b : {SpdBtnNameL, SpdBtnNameR})
        b->onClick = handler(&TFrmMain::SpdBtnNameClick);
    for (auto *b : {SpdBtnMisnL, SpdBtnMisnR})
        b->onClick = handler(&TFrmMain::SpdBtnMisnClick);
    for (auto *b : {SpdBtnRankL, SpdBtnRankR})
        b->onClick = handler(&TFrmMain::SpdBtnRankClick);
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        itemPicture(i)->onClick = handler(&TFrmMain::ImgBIClick);
    ShpWeb->onMouseDown = handler(&TFrmMain::ShpWebMouseDown);
    ShpWeb->onKeyDown = handler(&TFrmMain::ShpWebKeyDown);
    StrGridAward->onDrawCell = handler(&TFrmMain::StrGridAwardDrawCell);
    StrGridAward->onMouseDown = handler(&TFrmMain::StrGridAwardMouseDown);
    StrGridAward->onMouseMove = handler(&TFrmMain::StrGridAwardMouseMove);
    StrGridAward->onKeyDown = handler(&TFrmMain::StrGridAwardKeyDown);
    StrGridAward->onSelectCell = handler(&TFrmMain::StrGridAwardSelectCell);
    StrGridCode->onDrawCell = handler(&TFrmMain::StrGridCodeDrawCell);
    StrGridCode->onMouseDown = handler(&TFrmMain::StrGridCodeMouseDown);
    StrGridCode->onMouseMove = handler(&TFrmMain::StrGridCodeMouseMove);
    StrGridCode->onKeyDown = handler(&TFrmMain::StrGridCodeKeyDown);
    StrGridCode->onSelectCell = handler(&TFrmMain::StrGridCodeSelectCell);

    WebAddress = QString::fromLatin1(kWebAddress);
}

toolkit::Image *TFrmMain::itemPicture(std::size_t flag) const
{
    toolkit::Image *const pictures[veltrix::kItemCount] = {
        ImgBLaserA,   ImgBMissileA, ImgBMissileS, ImgBTorpedoA, ImgBTorpedoS,
        ImgBClusterS, ImgBBombA,    ImgBShieldA,  ImgBFalcon,   ImgBTie,
        ImgIBronze,   ImgISilver,   ImgIGold,
    };
    return pictures[flag];
}

// ---- Start-up and shutdown

void TFrmMain::FormCreate()
{
    auto *app = toolkit::Application::instance();
    setWindowTitle(kTitle);
    app->setTitle(kTitle);

    app->onHint = std::bind_front(&TFrmMain::DisplayHint, this);
    // The push buttons' keys, as a desktop program has them.
    const auto press = [this](const QKeySequence &keys, toolkit::BitBtn *button) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    };
    press(QKeySequence(Qt::CTRL | Qt::Key_O), BitBtnOpen);
    press(QKeySequence(Qt::CTRL | Qt::Key_S), BitBtnSave);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), BitBtnSaveAs);
    press(QKeySequence(Qt::CTRL | Qt::Key_Q), BitBtnQuit);

    SpdBtnNameL->setGlyph(SpdBtnMisnL->glyph());
    SpdBtnNameR->setGlyph(SpdBtnMisnR->glyph());
    SpdBtnRankL->setGlyph(SpdBtnMisnL->glyph());
    SpdBtnRankR->setGlyph(SpdBtnMisnR->glyph());

    ImgListIntro->addMasked(ImgLeft->picture(), kBlue);
    ImgListIntro->addMasked(ImgRight->picture(), kBlue);

    toolkit::Screen::setCursor(1, loadCursor(veltrix::handCursorPath()));
    ShpWeb->setCursor(toolkit::Screen::cursor(1));
    AssignAccessibility();
}

void TFrmMain::FormShow(QObject *)
{
    AssignHints();
    if (!m_startupFiles) {
        // Finding the game may mean reading the registry files of hundreds of Proton prefixes:
        // the intro starts at once and the rest of FormShow runs when the search is done.
        TmrIntro->setEnabled(true);
        m_search = std::make_unique<ProfileSearch>(
            this, m_services.registry, m_services.virtualStore,
            [this](ProfileSearch::Result found) { profilesFound(std::move(found)); });
        return;
    }
    (void)toolkit::callHandler([this] { FindProfiles(); });
    showProfiles();
    TmrIntro->setEnabled(true);
}

void TFrmMain::profilesFound(ProfileSearch::Result found)
{
    m_searchDone = true;
    if (!isVisible()) // closed during the search
        return;
    // First, as in FindProfiles: the search may have failed.
    WebAddress = restoreWebAddress(WebAddress.toLatin1());
    (void)toolkit::callHandler([&] { useProfiles(std::move(found)); });
    showProfiles();
    if (IntroOpening && m_panelWaits)
        PnlEditor->setVisible(true);
}

// FormShow after the profiles are found, or after the search failed. A step that fails is
// reported like any other error, and the window goes on: without its intro it would stay
// black, with nothing to click, for good.
void TFrmMain::showProfiles()
{
    if (!ProfileList)
        ProfileList = std::make_unique<std::vector<std::string>>();
    BitBtnCreditsClick(BitBtnCredits);

    const QString folder = QString::fromStdString(ProfileFolder);
    OpenDlg->setDefaultExt(u"sav"_s);
    OpenDlg->setFilter(u"Player Profile File (*.SAV)|*.SAV|Player Profile Backup File "
                       u"(*.BAK)|*.BAK|All Files (*.*)|*.*"_s);
    OpenDlg->setInitialDir(folder);

    SaveDlg->setDefaultExt(u"sav"_s);
    SaveDlg->setFilter(u"Player Profile File (*.SAV)|*.SAV|"_s);
    SaveDlg->setInitialDir(folder);

    // Where else profiles live: the prefixes of Steam's Proton, Wine's own drive.
    const QString home = QDir::homePath();
    QStringList places{folder, home + u"/.local/share/Steam/steamapps/compatdata"_s,
                       home + u"/.wine/drive_c"_s};
    if (!m_originalFolder.empty())
        places.insert(1, QString::fromStdString(m_originalFolder));
    OpenDlg->setSidebarFolders(places);
    SaveDlg->setSidebarFolders(places);

    if (!ProfileList->empty())
        (void)toolkit::callHandler([this] { LoadProfile(); });
    else
        updateNameSteppers();
}

void TFrmMain::FormClose(QObject *, toolkit::Form::CloseAction &Action)
{
    if (TmrIntro->enabled()) {
        ProfileList.reset();
        Action = toolkit::Form::CloseAction::Free;
        return;
    }
    Action = toolkit::Form::CloseAction::None;
    PnlEditor->setVisible(false);
    IntroOpening = false;
    TmrIntro->setEnabled(true);
}

void TFrmMain::BitBtnQuitClick(QObject *)
{
    close();
}

// ---- Title animation

void TFrmMain::TmrIntroTimer(QObject *)
{
    if (toolkit::tag(TmrIntro) == 2) {
        TmrIntro->setEnabled(false);
        toolkit::Application::postQuit();
    }
    if (IntroRightX > width() && IntroOpening) {
        TmrIntro->setEnabled(false);
        // The panel waits for a start-up search that is still running.
        m_panelWaits = searching();
        PnlEditor->setVisible(!m_panelWaits);
    }
    if (IntroLeftX >= 0 && !IntroOpening) {
        TmrIntro->setInterval(1997);
        toolkit::setTag(TmrIntro, 2);
    }
    switch (toolkit::tag(TmrIntro)) {
    case 0:
        toolkit::setTag(TmrIntro, 1);
        break;
    case 1:
        TmrIntro->setInterval(77);
        if (IntroOpening) {
            IntroLeftX = qint16(IntroLeftX - 77);
            IntroRightX = quint16(IntroRightX + 77);
        } else {
            IntroLeftX = qint16(IntroLeftX + 77);
            IntroRightX = quint16(IntroRightX - 77);
        }
        repaint();
        break;
    default:
        break;
    }
}

void TFrmMain::FormPaint(QObject *, QPainter &canvas)
{
    if (!TmrIntro->enabled())
        return;
    canvas.fillRect(QRect(QPoint(IntroLeftX + 110, 0), QPoint(IntroRightX + 90 - 1, 299)),
                    canvas.brush());
    ImgListIntro->draw(canvas, IntroLeftX, 0, 0);
    ImgListIntro->draw(canvas, IntroRightX, 0, 1);
}

// ---- Finding, stepping and opening profiles

void TFrmMain::FindProfiles()
{
    // First: the registry below may fail, and the fan site's circle must still work.
    WebAddress = restoreWebAddress(WebAddress.toLatin1());
    if (m_startupFiles) {
        // The named files take the folder's place: no registry look-up.
        ProfileList = std::make_unique<std::vector<std::string>>();
        replaceProfileList(*m_startupFiles);
    } else {
        useProfiles(ProfileSearch::run(m_services.registry, m_services.virtualStore));
    }
}

void TFrmMain::useProfiles(ProfileSearch::Result found)
{
    if (found.error)
        std::rethrow_exception(found.error);
    ProfileFolder = std::move(found.folder);
    m_originalFolder = std::move(found.originalFolder);
    m_onlyInOriginal = {found.onlyInOriginal.begin(), found.onlyInOriginal.end()};
    ProfileList = std::make_unique<std::vector<std::string>>(std::move(found.names));
}

bool TFrmMain::searching() const
{
    return m_search && !m_searchDone;
}

void TFrmMain::setStartupFiles(std::vector<std::string> files)
{
    m_startupFiles = std::move(files);
}

void TFrmMain::replaceProfileList(const std::vector<std::string> &files)
{
    CurrentProfile = 0;
    ProfileFolder = files.empty() ? ProfileFolder : veltrix::folderPart(files.front());
    m_originalFolder.clear();
    m_onlyInOriginal.clear();
    ProfileList->clear();
    // The list holds names in one folder. Files named on the command line or dropped together
    // may come from several; the others would name the wrong files, so they are left out.
    std::string leftOut;
    for (const auto &file : files) {
        if (veltrix::folderPart(file) == ProfileFolder)
            ProfileList->push_back(veltrix::namePart(file));
        else
            leftOut += "\n" + file;
    }
    if (!leftOut.empty())
        toolkit::Application::instance()->showError(QString::fromStdString(
            "Only files of one folder can be opened together, here those of " + ProfileFolder +
            ". Left out:" + leftOut));
}

std::string TFrmMain::currentProfilePath() const
{
    const std::string &name = ProfileList->at(CurrentProfile);
    return veltrix::profilePath(m_onlyInOriginal.contains(name) ? m_originalFolder : ProfileFolder,
                                name);
}

void TFrmMain::LoadProfile()
{
    const std::string path = currentProfilePath();
    veltrix::ProfileState state;
    try {
        state = veltrix::ReadProfileState(path, veltrix::ProfileRead::Whole);
    } catch (...) {
        // The window still shows the pilot read before; it must not be saved into this
        // file, and the steppers must keep the index inside the list.
        m_loaded.reset();
        m_watch->watch({});
        BitBtnSave->setEnabled(false);
        BitBtnSaveAs->setEnabled(false);
        updateNameSteppers();
        throw;
    }
    PlayerProfile = state.profile;
    m_loaded = std::move(state);
    m_unreadable = 0;
    m_watch->watch(qtPath(path));
    LblName->setCaption(text(veltrix::pilotNameText(
        std::span(PlayerProfile.PilotName.chars.data(), PlayerProfile.PilotName.length))));
    updateNameSteppers();
    BitBtnSave->setEnabled(true);
    BitBtnSaveAs->setEnabled(true);
    ShowRankAndMission();
    FillAwardGrid();
    FillCodeGrid();
    ShowItems();
    tellDoubts(path, PlayerProfile);
}

// The shown profile after a save or a change on disk: the same refresh as a load's.
void TFrmMain::showProfile()
{
    LblName->setCaption(text(veltrix::pilotNameText(
        std::span(PlayerProfile.PilotName.chars.data(), PlayerProfile.PilotName.length))));
    ShowRankAndMission();
    FillAwardGrid();
    FillCodeGrid();
    ShowItems();
}

// The record as the controls show it: rank and mission live in it, the rest is read back.
veltrix::PlayerProfile TFrmMain::editedProfile()
{
    ReadAwardGrid();
    ReadCodeGrid();
    ReadItems();
    return PlayerProfile;
}

// Another program (the game) wrote the shown profile. Without edits the window shows the file
// as it is now; with edits it shows them on top of it, as Save would write them. A file that
// now holds another pilot leaves the edits as they are: Save refuses, Save As still writes them.
void TFrmMain::ProfileFileChanged()
{
    if (!m_loaded || !ProfileList || CurrentProfile >= ProfileList->size())
        return;
    const std::string path = currentProfilePath();
    veltrix::ProfileState now;
    try {
        now = veltrix::ReadProfileState(path, veltrix::ProfileRead::Whole);
    } catch (const std::exception &) {
        // Caught between cutting and writing, or in the moment of a rename: soon again. Only
        // a file that stays no profile is reported.
        if (++m_unreadable < kUnreadableReadings) {
            m_watch->checkAgainSoon();
            return;
        }
        m_unreadable = 0;
        throw;
    }
    m_unreadable = 0;
    if (now.sameAs(*m_loaded) && now.bytes == m_loaded->bytes)
        return;
    const veltrix::PlayerProfile edited = editedProfile();
    const std::vector<veltrix::Field> edits = veltrix::changedFields(m_loaded->profile, edited);
    if (!edits.empty() && !veltrix::samePilot(now.profile, m_loaded->profile))
        return;
    const bool doubted = !veltrix::profileDoubts(m_loaded->profile).empty();
    PlayerProfile = veltrix::withFieldsOf(now.profile, edited, edits);
    m_loaded = std::move(now);
    showProfile();
    if (!doubted)
        tellDoubts(path, m_loaded->profile);
}

// A file that does not look like a profile (a text file under a profile's name): said once
// when it is shown, and asked about before anything is written into it.
void TFrmMain::tellDoubts(const std::string &path, const veltrix::PlayerProfile &profile)
{
    if (const QString doubt = notAProfile(path, profile); !doubt.isEmpty())
        toolkit::Application::instance()->showNotice(doubt + u" Saving into it asks first."_s);
}

bool TFrmMain::confirmSaveInto(const std::string &path, const QString &how)
{
    if (!m_loaded)
        return false;
    const QString doubt = notAProfile(path, m_loaded->profile);
    return doubt.isEmpty() || toolkit::Application::instance()->ask(doubt + u"\n\n"_s + how);
}

void TFrmMain::updateNameSteppers()
{
    SpdBtnNameL->setEnabled(CurrentProfile != 0);
    SpdBtnNameR->setEnabled(CurrentProfile + 1 < ProfileList->size());
}

void TFrmMain::SpdBtnNameClick(QObject *Sender)
{
    const QChar which = nameChar(Sender, 11);
    if (which == u'L' && CurrentProfile > 0)
        --CurrentProfile;
    else if (which == u'R' && CurrentProfile + 1 < ProfileList->size())
        ++CurrentProfile;
    LoadProfile();
}

void TFrmMain::BitBtnOpenClick(QObject *)
{
    if (!OpenDlg->execute())
        return;
    std::vector<std::string> files;
    for (const QString &file : OpenDlg->files())
        files.push_back(toolkit::nativePath(file));
    openFiles(files);
}

void TFrmMain::openFiles(const std::vector<std::string> &files)
{
    if (files.empty() || !ProfileList)
        return;
    replaceProfileList(files);
    LoadProfile();
}

void TFrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && ProfileList && PnlEditor->isVisible())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent *event)
{
    std::vector<std::string> files;
    for (const QUrl &url : event->mimeData()->urls()) {
        // In the system's own spelling, as the file dialog gives them ("\" on Windows), and
        // on POSIX with the name's very bytes.
        if (url.isLocalFile())
            files.push_back(toolkit::nativePath(url));
    }
    event->acceptProposedAction();
    toolkit::callHandler([this, &files] { openFiles(files); });
}

// ---- Saving

void TFrmMain::BitBtnSaveClick(QObject *)
{
    const veltrix::PlayerProfile edited = editedProfile();
    const std::string path = currentProfilePath();
    if (!confirmSaveInto(path, u"Save the changes into it all the same?"_s))
        return;
    veltrix::SaveResult saved;
    try {
        saved = veltrix::saveProfile(path, m_loaded->profile, edited);
    } catch (const veltrix::OtherPilotError &e) {
        throw std::runtime_error(std::string(e.what()) +
                                 " Your changes are still shown: SAVE AS can write them into "
                                 "another file.");
    }
    // From here on the file as it is now is the one loaded; the window shows what it holds.
    try {
        m_loaded = veltrix::ReadProfileState(path, veltrix::ProfileRead::Whole);
    } catch (const std::exception &) {
        m_loaded->profile = saved.saved; // read again when the watch tells of the change
    }
    PlayerProfile = saved.saved;
    showProfile();
    if (!saved.written)
        return;
    reportMissingBackup(path, saved);
    if (saved.theirs.empty() && saved.overruled.empty())
        return;
    QString notice = u"%1 had been changed by another program since it was shown."_s.arg(
        QString::fromStdString(path));
    if (!saved.theirs.empty())
        notice += u" Its changes to %1 were kept, and yours saved with them."_s.arg(
            summary(saved.theirs));
    if (!saved.overruled.empty())
        notice += u" Where it had changed what you changed (%1), yours were saved."_s.arg(
            summary(saved.overruled));
    toolkit::Application::instance()->showNotice(notice);
}

void TFrmMain::BitBtnSaveAsClick(QObject *)
{
    // A copy is mostly made beside the shown profile: the dialog starts there, its name to edit.
    SaveDlg->setInitialDir(qtPath(ProfileFolder));
    SaveDlg->setInitialName(qtPath(ProfileList->at(CurrentProfile)));
    if (!SaveDlg->execute())
        return;
    const veltrix::PlayerProfile edited = editedProfile();
    const std::string from = currentProfilePath();
    const std::string target = toolkit::nativePath(SaveDlg->fileName());
    if (!confirmSaveInto(from, u"Save a copy of it with the changes all the same?"_s))
        return;
    veltrix::SaveResult saved;
    try {
        saved = veltrix::saveProfileAs(from, target, m_loaded->profile, edited);
    } catch (const veltrix::OtherPilotError &) {
        // The file holds another pilot by now: the copy is made from the shown one's bytes.
        saved = veltrix::saveLoadedProfileAs(from, *m_loaded, target, edited);
    }
    reportMissingBackup(target, saved);
}

// ---- Name, rank and mission

void TFrmMain::ShowRankAndMission()
{
    const unsigned rank = PlayerProfile.Rank;
    const auto rankText = veltrix::rankName(rank);
    LblRank->setCaption(rankText ? text(*rankText) : u"Unknown rank (%1)"_s.arg(rank));
    SpdBtnRankL->setEnabled(rank != 0);
    SpdBtnRankR->setEnabled(rank != veltrix::kRankCount - 1 && rank != 255);

    const unsigned m = PlayerProfile.HighestMission;
    const auto missionText = veltrix::missionName(m);
    LblMission->setCaption(missionText ? text(*missionText) : u"Unknown mission (%1)"_s.arg(m));
    SpdBtnMisnL->setEnabled(m != 0);
    SpdBtnMisnR->setEnabled(m != veltrix::kHighestSteppedMission && m != 255);
}

void TFrmMain::SpdBtnRankClick(QObject *Sender)
{
    stepByte(PlayerProfile.Rank, Sender);
    ShowRankAndMission();
}

void TFrmMain::SpdBtnMisnClick(QObject *Sender)
{
    stepByte(PlayerProfile.HighestMission, Sender);
    ShowRankAndMission();
}

// ---- Award and passcode grids

void TFrmMain::FillAwardGrid()
{
    fillGrid(*StrGridAward, PlayerProfile.Medals, veltrix::medalIndexOfCell);
}

void TFrmMain::FillCodeGrid()
{
    fillGrid(*StrGridCode, PlayerProfile.Passcodes, veltrix::passcodeIndexOfCell);
}

void TFrmMain::ReadAwardGrid()
{
    readGrid(*StrGridAward, PlayerProfile.Medals, veltrix::medalIndexOfCell);
}

void TFrmMain::ReadCodeGrid()
{
    readGrid(*StrGridCode, PlayerProfile.Passcodes, veltrix::passcodeIndexOfCell);
}

void TFrmMain::StrGridAwardDrawCell(QObject *, int ACol, int ARow, const QRect &Rect,
                                    const toolkit::StringGrid::DrawState &State, QPainter &canvas)
{
    const std::optional<int> v = cellValue(StrGridAward->cell(ACol, ARow));
    canvas.fillRect(Rect, kBlack);
    const toolkit::Image *medal = v == 3   ? ImgMGold
                                  : v == 2 ? ImgMSilver
                                  : v == 1 ? ImgMBronze
                                           : nullptr;
    if (medal)
        canvas.drawImage(Rect.topLeft(), medal->picture());
    if (State.focused) {
        canvas.setPen(kRed);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(Rect.adjusted(0, 0, -1, -1));
    }
}

void TFrmMain::StrGridCodeDrawCell(QObject *, int ACol, int ARow, const QRect &Rect,
                                   const toolkit::StringGrid::DrawState &State, QPainter &canvas)
{
    canvas.fillRect(Rect, kBlack);
    if (cellValue(StrGridCode->cell(ACol, ARow)) == 1)
        canvas.drawImage(Rect.topLeft(), ImgCheck->picture());
    if (State.focused) {
        canvas.setPen(kAqua);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(Rect.adjusted(0, 0, -1, -1));
    }
}

void TFrmMain::StrGridAwardMouseDown(QObject *, Qt::MouseButton Button, int X, int Y)
{
    const auto [c, r] = StrGridAward->mouseToCell(X, Y);
    if (c < 0)
        return;
    const unsigned v = unsigned(cellValue(StrGridAward->cell(c, r)).value_or(0)) & 0xFF;
    if (Button == Qt::LeftButton)
        StrGridAward->setCell(c, r, QString::number((v + 1) % 4));
    else if (Button == Qt::RightButton)
        StrGridAward->setCell(c, r, QString::number((v + 3) % 4));
}

void TFrmMain::StrGridCodeMouseDown(QObject *, Qt::MouseButton, int X, int Y)
{
    const auto [c, r] = StrGridCode->mouseToCell(X, Y);
    if (c < 0)
        return;
    StrGridCode->setCell(c, r, QString::number(cellValue(StrGridCode->cell(c, r)) == 0 ? 1 : 0));
}

void TFrmMain::StrGridAwardMouseMove(QObject *, int X, int Y)
{
    const auto [c, r] = StrGridAward->mouseToCell(X, Y);
    setAwardCellHint(c, r); // over no cell: the hint stays as it was
}

void TFrmMain::StrGridCodeMouseMove(QObject *, int X, int Y)
{
    const auto [c, r] = StrGridCode->mouseToCell(X, Y);
    setCodeCellHint(c, r);
}

void TFrmMain::setAwardCellHint(int c, int r)
{
    if (const auto name = veltrix::missionNameOfCell(c, r))
        toolkit::setHint(StrGridAward,
                         u"| Chapter %1 Mission %2 : %3"_s.arg(r + 1).arg(c + 1).arg(text(*name)));
}

void TFrmMain::setCodeCellHint(int c, int r)
{
    if (const auto hint = veltrix::passcodeHintOfCell(c, r))
        toolkit::setHint(StrGridCode, u"| "_s + text(*hint));
}

// The keyboard on the current cell: Space, Enter and + as the left button, - as the right one.
void TFrmMain::StrGridAwardKeyDown(QObject *, int Key, Qt::KeyboardModifiers)
{
    const Qt::MouseButton button = cellButtonOfKey(Key);
    if (button == Qt::NoButton)
        return;
    const QPoint at = StrGridAward->cellRect(StrGridAward->col(), StrGridAward->row()).center();
    StrGridAwardMouseDown(StrGridAward, button, at.x(), at.y());
}

void TFrmMain::StrGridCodeKeyDown(QObject *, int Key, Qt::KeyboardModifiers)
{
    const Qt::MouseButton button = cellButtonOfKey(Key);
    if (button == Qt::NoButton)
        return;
    const QPoint at = StrGridCode->cellRect(StrGridCode->col(), StrGridCode->row()).center();
    StrGridCodeMouseDown(StrGridCode, button, at.x(), at.y());
}

// The keyboard reached a cell: the status line tells of it, as it does under the pointer.
void TFrmMain::StrGridAwardSelectCell(QObject *, int ACol, int ARow)
{
    setAwardCellHint(ACol, ARow);
    toolkit::Application::instance()->followFocus();
}

void TFrmMain::StrGridCodeSelectCell(QObject *, int ACol, int ARow)
{
    setCodeCellHint(ACol, ARow);
    toolkit::Application::instance()->followFocus();
}

void TFrmMain::BitBtnCreditsClick(QObject *)
{
    if (StrGridCode->isVisibleTo(PnlEditor)) {
        StrGridAward->setVisible(true);
        StrGridCode->setVisible(false);
        BitBtnCredits->setGlyph(ImgCodes->picture());
        BitBtnCredits->setAccessibleName(u"Codes"_s);
        toolkit::setHint(BitBtnCredits, u"| View information about passcodes"_s);
    } else {
        StrGridCode->setVisible(true);
        StrGridAward->setVisible(false);
        BitBtnCredits->setGlyph(ImgAwards->picture());
        BitBtnCredits->setAccessibleName(u"Awards"_s);
        toolkit::setHint(BitBtnCredits, u"| View information about awards"_s);
    }
}

// ---- Upgrades and insignia

void TFrmMain::ImgBIClick(QObject *Sender)
{
    auto *image = qobject_cast<toolkit::Image *>(Sender);
    if (!image)
        return;
    InvertPicture(nameChar(Sender, 4) == u'B' ? kNavy : kTeal, image);
    toolkit::setTag(image, ((toolkit::tag(image) & 0xFF) + 1) % 2);
    toolkit::announceCheckedChange(image);
}

void TFrmMain::InvertPicture(QColor Colour, toolkit::Image *Image)
{
    Image->xorPicture(Colour);
}

void TFrmMain::ShowItems()
{
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        if (int(PlayerProfile.ItemFlags[i]) != toolkit::tag(itemPicture(i)))
            ImgBIClick(itemPicture(i));
    }
}

void TFrmMain::ReadItems()
{
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        PlayerProfile.ItemFlags[i] = quint8(toolkit::tag(itemPicture(i)) & 0xFF);
}

// ---- Hints and the web link

void TFrmMain::AssignHints()
{
    using toolkit::setHint;
    setHint(ShpWeb, u"| Visit \u2022 The Secrets of Zentaria: Halvorn \u2022"_s);
    setHint(SpdBtnCorner, u"| 20 December 2026 \u2022 The Veltrix 2.0 project \u2022 Anytown "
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
    setHint(this, u"| Welcome to the Zentaria\u00A9: Halvorn\u2122 !"_s);
}

// What a screen reader says of the controls: the captions that the buttons' pictures show, what
// the arrows do, each grid cell's mission or passcode and what it holds as the cell shows it,
// the items as check boxes named by their hints.
void TFrmMain::AssignAccessibility()
{
    BitBtnOpen->setAccessibleName(u"Open"_s);
    BitBtnSave->setAccessibleName(u"Save"_s);
    BitBtnSaveAs->setAccessibleName(u"Save As"_s);
    BitBtnQuit->setAccessibleName(u"Quit"_s);
    SpdBtnNameL->setAccessibleName(u"Previous pilot"_s);
    SpdBtnNameR->setAccessibleName(u"Next pilot"_s);
    SpdBtnMisnL->setAccessibleName(u"Lower highest mission"_s);
    SpdBtnMisnR->setAccessibleName(u"Higher highest mission"_s);
    SpdBtnRankL->setAccessibleName(u"Lower rank"_s);
    SpdBtnRankR->setAccessibleName(u"Higher rank"_s);
    toolkit::setAccessibleRole(SpdBtnCorner, QAccessible::Graphic);
    toolkit::setAccessibleRole(ShpWeb, QAccessible::Link);
    toolkit::setAccessibleRole(LblHint, QAccessible::StatusBar);

    // Asked from outside the handlers: a cell that holds no number says nothing, never throws.
    const auto value = [](const QString &cell) {
        bool ok = false;
        const int v = cell.toInt(&ok, 10);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    StrGridAward->setAccessibleName(u"Medals"_s);
    toolkit::setAccessibleCellName(StrGridAward, [this, value](int c, int r) {
        const QString mission = u"Mission %1.%2"_s.arg(r + 1).arg(c + 1);
        const std::optional<int> v = value(StrGridAward->cell(c, r));
        if (!v)
            return mission;
        const QString medal = *v == 3   ? u"gold"_s
                              : *v == 2 ? u"silver"_s
                              : *v == 1 ? u"bronze"_s
                                        : u"no"_s;
        return u"%1, %2 medal"_s.arg(mission, medal);
    });
    StrGridCode->setAccessibleName(u"Passcodes"_s);
    toolkit::setAccessibleCellName(StrGridCode, [this, value](int c, int r) {
        const QString passcode =
            u"Passcode %1"_s.arg(veltrix::passcodeIndexOfCell(std::size_t(c), std::size_t(r)) + 1);
        const std::optional<int> v = value(StrGridCode->cell(c, r));
        if (!v)
            return passcode;
        return passcode + (*v == 1 ? u", entered"_s : u", not entered"_s);
    });

    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        toolkit::Image *image = itemPicture(i);
        toolkit::setAccessibleChecked(image, [image] { return toolkit::tag(image) == 1; });
    }
}

void TFrmMain::DisplayHint(QObject *)
{
    LblHint->setCaption(toolkit::Application::instance()->hint());
}

void TFrmMain::ShpWebMouseDown(QObject *, Qt::MouseButton, int, int)
{
    m_services.openUrl(WebAddress);
}

void TFrmMain::ShpWebKeyDown(QObject *Sender, int Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Space || Key == Qt::Key_Return || Key == Qt::Key_Enter)
        ShpWebMouseDown(Sender, Qt::LeftButton, 0, 0);
}
