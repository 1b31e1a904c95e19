// What the editor's window does: its start-up, the handlers of its controls' events, and the
// loading, following and saving of the shown profile. The controls themselves are described in
// FormMain.cpp.

#include "window/UnitMain.h"

#include "window/FormGeometry.h"
#include "window/FormMain.h"

#include "library/FolderScan.h"
#include "library/ProfileFolder.h"
#include "library/ProfilePaths.h"
#include "library/Saving.h"
#include "profile/GameTables.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileFile.h"
#include "profile/Windows1252.h"
#include "toolkit/Accessible.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"
#include "toolkit/FirstPaint.h"
#include "toolkit/Invoke.h"
#include "toolkit/WaitAside.h"
#include "veltrix/BuildInfo.h"

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QShortcut>
#include <QUrl>

#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = QStringLiteral("Veltrix " VELTRIX_VERSION);

// "www.halvorn-secrets.example/", each character raised by its position.
const QByteArray kWebAddress =
    QByteArray::fromHex("78797a326d67737e787c793980737282768686427a8e78858986804b");

using form::kAqua;
using form::kBlack;
using form::kNavy;
using form::kRed;
using form::kTeal;

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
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

// A save that waits longer than this (for the lock, or for a file being written) says so.
constexpr int kNoteAfterMs = 400;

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
QString profileDoubtsText(const std::string &path, const veltrix::PlayerProfile &profile)
{
    return QString::fromStdString(veltrix::doubtText(path, veltrix::profileDoubts(profile)));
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

// A key on a grid's current cell, as the mouse button it stands for pressed at the cell's middle.
template<typename MouseDown>
void pressCurrentCell(const toolkit::StringGrid &grid, int key, MouseDown mouseDown)
{
    const Qt::MouseButton button = cellButtonOfKey(key);
    if (button == Qt::NoButton)
        return;
    const QPoint at = grid.cellRect(grid.col(), grid.row()).center();
    mouseDown(button, at.x(), at.y());
}

// What the status line says of an undo or redo: " Undone: Chapter 1 Mission 3 medal, gold →
// silver"; where that is wider than the line, only the value now (" Redone: rank, Supreme
// Allied Commander").
QString changeNote(const QString &done, const veltrix::EditHistory::Change &change,
                   const toolkit::Label &line)
{
    const QFontMetrics metrics(line.font());
    QStringList changes, brief;
    for (const veltrix::Field field : change.fields) {
        const auto value = [field](const veltrix::PlayerProfile &p) {
            return text(veltrix::briefValueText(field, veltrix::fieldValue(p, field)));
        };
        const QString name = text(veltrix::briefFieldName(field));
        changes << u"%1, %2 \u2192 %3"_s.arg(name, value(change.before), value(change.shown));
        brief << u"%1, %2"_s.arg(name, value(change.shown));
    }
    const QString full = u" %1: %2"_s.arg(done, changes.join(u"; "_s));
    return metrics.horizontalAdvance(full) <= line.width()
               ? full
               : u" %1: %2"_s.arg(done, brief.join(u"; "_s));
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

// ---- Start-up
//
// The window starts in five steps, in this order:
//  1. the form (FormMain.cpp): every control as described, what a screen reader says of it;
//     then each of its events bound to its handler here (connectEvents);
//  2. FormCreate: the title, the fan site's address (still scrambled), the status line's source;
//  3. FormShow, when the window is first shown: the hints, the intro, and once the first frame
//     is on the screen the search for the profiles on a thread of its own (the files named on
//     the command line instead, at once);
//  4. profilesFound, when the search reports: the list of profiles (useProfiles), then the
//     dialogs' folders and the first profile (showProfiles);
//  5. introOpened, when the title has slid open: the editor panel, or it waits for step 4.

// Step 1, then step 2.
TFrmMain::TFrmMain(FrmMainServices services, QWidget *parent)
    : toolkit::Form(parent, u"FrmMain"_s), m_services(std::move(services))
{
    m_session = veltrix::EditingSession(m_services.waiting);
    ui.setupUi(*this);
    // The shown profile's file, and what another program writes into it.
    m_watch = new toolkit::FileWatch(this);
    m_lookAgain = new QTimer(this);
    m_lookAgain->setSingleShot(true);
    connectEvents();
    bindUndoKeys();
    FormCreate();
}

TFrmMain::~TFrmMain() = default;

QWidget *TFrmMain::editorPanel() const
{
    return ui.PnlEditor;
}

void TFrmMain::connectEvents()
{
    // A handler of this window as a control's event.
    const auto handler = [this](auto method) { return std::bind_front(method, this); };
    onShow = handler(&TFrmMain::FormShow);
    onClose = handler(&TFrmMain::FormClose);
    onPaint = handler(&TFrmMain::FormPaint);
    ui.TmrIntro->onTimer = handler(&TFrmMain::TmrIntroTimer);
    m_watch->onChange = [this] { ProfileFileChanged(); };
    connect(m_lookAgain, &QTimer::timeout, this,
            [this] { toolkit::callHandler([this] { ProfileFileChanged(); }); });

    ui.BitBtnOpen->onClick = handler(&TFrmMain::BitBtnOpenClick);
    ui.BitBtnSave->onClick = handler(&TFrmMain::BitBtnSaveClick);
    ui.BitBtnSaveAs->onClick = handler(&TFrmMain::BitBtnSaveAsClick);
    ui.BitBtnCredits->onClick = handler(&TFrmMain::BitBtnCreditsClick);
    ui.BitBtnQuit->onClick = handler(&TFrmMain::BitBtnQuitClick);
    for (auto *b : {ui.SpdBtnNameL, ui.SpdBtnNameR})
        b->onClick = handler(&TFrmMain::SpdBtnNameClick);
    for (auto *b : {ui.SpdBtnMisnL, ui.SpdBtnMisnR})
        b->onClick = handler(&TFrmMain::SpdBtnMisnClick);
    for (auto *b : {ui.SpdBtnRankL, ui.SpdBtnRankR})
        b->onClick = handler(&TFrmMain::SpdBtnRankClick);
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        ui.itemPicture(i)->onClick = handler(&TFrmMain::ImgBIClick);
    ui.ShpWeb->onMouseDown = handler(&TFrmMain::ShpWebMouseDown);
    ui.ShpWeb->onKeyDown = handler(&TFrmMain::ShpWebKeyDown);
    // Each grid: drawing a cell, the mouse, the keys, and reaching a cell.
    const auto gridEvents = [&](toolkit::StringGrid *grid, auto drawCell, auto mouseDown,
                                auto mouseMove, auto keyDown, auto selectCell) {
        grid->onDrawCell = handler(drawCell);
        grid->onMouseDown = handler(mouseDown);
        grid->onMouseMove = handler(mouseMove);
        grid->onKeyDown = handler(keyDown);
        grid->onSelectCell = handler(selectCell);
    };
    gridEvents(ui.StrGridAward, &TFrmMain::StrGridAwardDrawCell, &TFrmMain::StrGridAwardMouseDown,
               &TFrmMain::StrGridAwardMouseMove, &TFrmMain::StrGridAwardKeyDown,
               &TFrmMain::StrGridAwardSelectCell);
    gridEvents(ui.StrGridCode, &TFrmMain::StrGridCodeDrawCell, &TFrmMain::StrGridCodeMouseDown,
               &TFrmMain::StrGridCodeMouseMove, &TFrmMain::StrGridCodeKeyDown,
               &TFrmMain::StrGridCodeSelectCell);

    // The push buttons' keys, as a desktop program has them.
    const auto press = [this](const QKeySequence &keys, toolkit::BitBtn *button) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    };
    press(QKeySequence(Qt::CTRL | Qt::Key_O), ui.BitBtnOpen);
    press(QKeySequence(Qt::CTRL | Qt::Key_S), ui.BitBtnSave);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), ui.BitBtnSaveAs);
    press(QKeySequence(Qt::CTRL | Qt::Key_Q), ui.BitBtnQuit);
}

// Step 2.
void TFrmMain::FormCreate()
{
    auto *app = toolkit::Application::instance();
    setWindowTitle(kTitle);
    app->setTitle(kTitle);
    WebAddress = QString::fromLatin1(kWebAddress);
    app->onHint = std::bind_front(&TFrmMain::DisplayHint, this);
}

// Step 3.
void TFrmMain::FormShow(QObject *)
{
    ui.AssignHints(*this);
    if (m_startupFiles) {
        (void)toolkit::callHandler([this] { FindProfiles(); });
        showProfiles();
        ui.TmrIntro->setEnabled(true);
        return;
    }
    // Finding the game may mean reading the registry files of hundreds of Proton prefixes: the
    // intro starts at once, and the profiles follow when the search reports. The search starts
    // once the first frame has gone to the window system, behind what else waits for it (the
    // program's icon): on a machine of two cores, its reading took the cores that frame needs.
    ui.TmrIntro->setEnabled(true);
    m_searchDue = true;
    toolkit::afterFirstPaint(this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { startProfileSearch(); }, Qt::QueuedConnection);
    });
}

void TFrmMain::startProfileSearch()
{
    if (m_search || m_searchDone)
        return;         // the intro opened before the first frame came
    if (!isVisible()) { // closed before its first frame
        m_searchDone = true;
        return;
    }
    m_search = std::make_unique<ProfileSearch>(
        this, m_services.registry, m_services.virtualStore,
        [this](ProfileSearch::Result found) { profilesFound(std::move(found)); });
}

// Step 3 without the thread: the files named on the command line, or the search run here.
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

// Step 4.
void TFrmMain::profilesFound(ProfileSearch::Result found)
{
    m_searchDone = true;
    if (!isVisible()) // closed during the search
        return;
    // First, as in FindProfiles: the search may have failed.
    WebAddress = restoreWebAddress(WebAddress.toLatin1());
    (void)toolkit::callHandler([&] { useProfiles(std::move(found)); });
    showProfiles();
    if (IntroOpening && m_panelWaits) {
        ui.PnlEditor->setVisible(true);
        showPendingNotice();
    }
}

void TFrmMain::useProfiles(ProfileSearch::Result found)
{
    if (found.error)
        std::rethrow_exception(found.error);
    // Each listed profile with its folder: the VirtualStore copy, or the original folder for
    // those that only lie there.
    const std::set<std::string> onlyInOriginal(found.onlyInOriginal.begin(),
                                               found.onlyInOriginal.end());
    std::vector<veltrix::ListedProfile> listed;
    for (std::string &name : found.names)
        listed.push_back(
            {onlyInOriginal.contains(name) ? found.originalFolder : found.folder, std::move(name)});
    m_session.setProfiles(std::move(listed));
    m_session.setFolder(std::move(found.folder));
    m_originalFolder = std::move(found.originalFolder);
    m_prefixes = std::move(found.prefixes);
    m_openStart = std::move(found.openStart);
    ProfileList = std::make_unique<std::vector<std::string>>();
    syncList();
}

// The rest of step 4 (and of step 3 with files named): the window once the profiles are found,
// or once the search failed. A step that fails is reported like any other error, and the window
// goes on: without its intro it would stay black, with nothing to click, for good.
void TFrmMain::showProfiles()
{
    if (!ProfileList)
        ProfileList = std::make_unique<std::vector<std::string>>();
    BitBtnCreditsClick(ui.BitBtnCredits);

    const QString folder = qtPath(ProfileFolder);
    // Open starts where the profiles most likely are: the folder where it is there, else the
    // drive of a prefix found (the search's choice); with files named, their folder.
    ui.OpenDlg->setInitialFolder(m_openStart.empty() ? ProfileFolder : m_openStart);
    ui.SaveDlg->setInitialFolder(ProfileFolder);
    // Where else profiles live: the drives of the prefixes found, each named by who keeps it
    // ("Heroic: Halvorn"), except Steam's, hundreds of prefixes named by number, for which its
    // library's compatdata folder stands; Wine's own drive.
    const QString home = QDir::homePath();
    QStringList places{folder};
    QStringList names{QString()};
    if (!m_originalFolder.empty()) {
        places << QString::fromStdString(m_originalFolder);
        names << QString();
    }
    for (const veltrix::PrefixDrive &prefix : m_prefixes) {
        const QString launcher = QString::fromStdString(prefix.launcher);
        const QDir at(QString::fromStdString(prefix.prefix));
        if (launcher.startsWith(u"Steam"_s)) {
            // .../steamapps/compatdata/<app>/pfx
            const QString compatdata = QDir::cleanPath(at.filePath(u"../.."_s));
            if (!places.contains(compatdata)) {
                places << compatdata;
                names << QString();
            }
            continue;
        }
        // A Proton prefix is the `pfx` folder of the one its launcher names.
        const QString name =
            at.dirName() == u"pfx"_s ? QFileInfo(at.absolutePath()).fileName() : at.dirName();
        places << QString::fromStdString(prefix.drive);
        names << launcher + u": "_s + name;
    }
    places << home + u"/.local/share/Steam/steamapps/compatdata"_s << home + u"/.wine/drive_c"_s;
    names << QString() << QString();
    ui.OpenDlg->setSidebarFolders(places, names);
    ui.SaveDlg->setSidebarFolders(places, names);

    if (!ProfileList->empty())
        (void)toolkit::callHandler([this] { LoadProfile(); });
    else
        updateNameSteppers();
}

// Step 5, from the intro's tick.
void TFrmMain::introOpened()
{
    ui.TmrIntro->setEnabled(false);
    // A window that was never drawn (shown where no one sees it) still searches.
    if (m_searchDue)
        startProfileSearch();
    // The panel waits for a start-up search that is still running.
    m_panelWaits = searching();
    ui.PnlEditor->setVisible(!m_panelWaits);
    if (!m_panelWaits)
        showPendingNotice();
}

bool TFrmMain::searching() const
{
    return m_search ? !m_searchDone : m_searchDue && !m_searchDone && isVisible();
}

void TFrmMain::setStartupFiles(std::vector<std::string> files)
{
    m_startupFiles = std::move(files);
}

// ---- Title animation and shutdown

void TFrmMain::TmrIntroTimer(QObject *)
{
    if (toolkit::tag(ui.TmrIntro) == 2) {
        ui.TmrIntro->setEnabled(false);
        toolkit::Application::postQuit();
    }
    if (IntroRightX > width() && IntroOpening)
        introOpened();
    if (IntroLeftX >= 0 && !IntroOpening) {
        ui.TmrIntro->setInterval(1997);
        toolkit::setTag(ui.TmrIntro, 2);
    }
    switch (toolkit::tag(ui.TmrIntro)) {
    case 0:
        toolkit::setTag(ui.TmrIntro, 1);
        break;
    case 1: {
        ui.TmrIntro->setInterval(77);
        const int step = IntroOpening ? form::titleSlideStep : -form::titleSlideStep;
        IntroLeftX = qint16(IntroLeftX - step);
        IntroRightX = quint16(IntroRightX + step);
        repaint();
        break;
    }
    default:
        break;
    }
}

void TFrmMain::FormPaint(QObject *, QPainter &canvas)
{
    if (!ui.TmrIntro->enabled())
        return;
    canvas.fillRect(QRect(QPoint(IntroLeftX + form::titleGapFromLeftX, 0),
                          QPoint(IntroRightX + form::titleGapToRightX - 1, form::titleHeight - 1)),
                    canvas.brush());
    ui.ImgListIntro->draw(canvas, IntroLeftX, 0, 0);
    ui.ImgListIntro->draw(canvas, IntroRightX, 0, 1);
}

void TFrmMain::FormClose(QObject *, toolkit::Form::CloseAction &Action)
{
    if (ui.TmrIntro->enabled()) {
        ProfileList.reset();
        Action = toolkit::Form::CloseAction::Free;
        return;
    }
    Action = toolkit::Form::CloseAction::None;
    ui.PnlEditor->setVisible(false);
    IntroOpening = false;
    ui.TmrIntro->setEnabled(true);
}

void TFrmMain::BitBtnQuitClick(QObject *)
{
    close();
}

// ---- Finding, stepping and opening profiles

void TFrmMain::syncList()
{
    ProfileList->clear();
    for (const veltrix::ListedProfile &entry : m_session.profiles())
        ProfileList->push_back(entry.name);
    CurrentProfile = m_session.current();
    ProfileFolder = m_session.folder();
}

void TFrmMain::replaceProfileList(const std::vector<std::string> &files)
{
    m_originalFolder.clear();
    const std::vector<std::string> leftOut = m_session.openFiles(files);
    syncList();
    // The list holds names in one folder. Files named on the command line or dropped together
    // may come from several; the others would name the wrong files, so they are left out.
    if (!leftOut.empty()) {
        std::string names;
        for (const std::string &file : leftOut)
            names += "\n" + file;
        toolkit::Application::instance()->showError(QString::fromStdString(
            "Only files of one folder can be opened together, here those of " + ProfileFolder +
            ". Left out:" + names));
    }
}

std::string TFrmMain::currentProfilePath() const
{
    return m_session.currentPath();
}

void TFrmMain::LoadProfile()
{
    m_lookAgain->stop();
    // Followed also while it cannot be read: the game may be writing it.
    m_watch->watch(m_session.currentPath());
    showLook(m_session.load());
}

// What the session found of the shown file, on the window.
void TFrmMain::showLook(const veltrix::EditingSession::LookResult &look)
{
    using Look = veltrix::EditingSession::Look;
    auto *app = toolkit::Application::instance();
    const std::string path = m_session.currentPath();
    switch (look.look) {
    case Look::Unchanged:
    case Look::KeptEdits:
        return;
    case Look::Waiting:
        if (!m_session.hasLoaded()) {
            // The window still shows the pilot read before; it must not be saved into this
            // file, and the steppers must keep the index inside the list.
            ui.BitBtnSave->setEnabled(false);
            ui.BitBtnSaveAs->setEnabled(false);
            updateNameSteppers();
        }
        m_lookAgain->start(int(m_session.waiting().moment.count()));
        return;
    case Look::Failed:
        if (!m_session.hasLoaded()) {
            ui.BitBtnSave->setEnabled(false);
            ui.BitBtnSaveAs->setEnabled(false);
            updateNameSteppers();
        }
        throw std::runtime_error(look.error);
    case Look::Shown:
        break;
    }
    // A message about this file that is out of date now goes.
    if (look.recovered)
        app->withdrawError();
    PlayerProfile = look.shown;
    ui.LblName->setCaption(text(veltrix::pilotNameText(PlayerProfile)));
    updateNameSteppers();
    ui.BitBtnSave->setEnabled(true);
    ui.BitBtnSaveAs->setEnabled(true);
    ShowRankAndMission();
    FillAwardGrid();
    FillCodeGrid();
    ShowItems();
    if (look.newDoubts)
        tellDoubts(path, m_session.loaded().profile);
}

// The shown profile after a save: the same refresh as a load's.
void TFrmMain::showProfile()
{
    ui.LblName->setCaption(text(veltrix::pilotNameText(PlayerProfile)));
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

// Another program (the game) wrote the shown profile, or a file being written is due for
// another look.
void TFrmMain::ProfileFileChanged()
{
    if (m_busy) {
        m_followPending = true;
        return;
    }
    if (!ProfileList || CurrentProfile >= ProfileList->size())
        return;
    showLook(m_session.lookAgain(editedProfile()));
}

// A file that does not look like a profile (a text file under a profile's name): said once
// when it is shown (once the editor panel is there to be seen), and asked about before
// anything is written into it.
void TFrmMain::tellDoubts(const std::string &path, const veltrix::PlayerProfile &profile)
{
    const QString doubt = profileDoubtsText(path, profile);
    if (doubt.isEmpty())
        return;
    m_pendingNotice = doubt + u" Saving into it asks first."_s;
    if (ui.PnlEditor->isVisible())
        showPendingNotice();
}

void TFrmMain::showPendingNotice()
{
    if (m_pendingNotice.isEmpty())
        return;
    const QString notice = std::exchange(m_pendingNotice, QString());
    toolkit::Application::instance()->showNotice(notice);
}

bool TFrmMain::confirmSaveInto(const std::string &path, const QString &how)
{
    if (!m_session.hasLoaded())
        return false;
    const QString doubt = profileDoubtsText(path, m_session.loaded().profile);
    return doubt.isEmpty() || toolkit::Application::instance()->ask(doubt + u"\n\n"_s + how);
}

void TFrmMain::updateNameSteppers()
{
    ui.SpdBtnNameL->setEnabled(m_session.canStepDown());
    ui.SpdBtnNameR->setEnabled(m_session.canStepUp());
}

void TFrmMain::SpdBtnNameClick(QObject *Sender)
{
    if (m_busy)
        return;
    const QChar which = nameChar(Sender, 11);
    (void)m_session.step(which == u'L' ? -1 : which == u'R' ? 1 : 0);
    CurrentProfile = m_session.current();
    LoadProfile();
}

void TFrmMain::BitBtnOpenClick(QObject *)
{
    if (m_busy || !ui.OpenDlg->execute())
        return;
    openFiles(ui.OpenDlg->nativeFiles());
}

void TFrmMain::openFiles(const std::vector<std::string> &files)
{
    if (files.empty() || !ProfileList || m_busy)
        return;
    replaceProfileList(files);
    LoadProfile();
}

void TFrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && ProfileList && ui.PnlEditor->isVisible())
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

veltrix::SaveResult
TFrmMain::whileWaiting(const std::function<veltrix::SaveResult(const veltrix::Waiting &)> &work)
{
    m_busy = true;
    const auto done = qScopeGuard([this] {
        m_busy = false;
        DisplayHint(nullptr); // the note goes
        if (std::exchange(m_followPending, false))
            m_lookAgain->start(0);
    });
    const auto note = [this] {
        // Short enough for the status line.
        ui.LblHint->setCaption(u" Saving waits for another program to let go"_s);
    };
    return toolkit::runAside<veltrix::SaveResult>(
        [&](const std::function<bool()> &stillWanted) {
            veltrix::Waiting waiting = m_session.waiting();
            waiting.pause = [stillWanted](std::chrono::milliseconds ms) {
                std::this_thread::sleep_for(ms);
                return stillWanted();
            };
            return work(waiting);
        },
        kNoteAfterMs, note);
}

// What the user learns of a save that did not fail.
void TFrmMain::tellSaved(const std::string &path, const veltrix::SaveResult &saved)
{
    using veltrix::SaveStatus;
    switch (saved.status) {
    case SaveStatus::NothingToChange:
        // Also where the file could not be written (read-only): it holds what is shown.
        ui.LblHint->setCaption(u" Nothing needed saving: the file holds these values"_s);
        return;
    case SaveStatus::OtherPilot:
        throw std::runtime_error(saved.message +
                                 " Your changes are still shown: SAVE AS can write them into "
                                 "another file.");
    case SaveStatus::StillChanging:
        throw std::runtime_error(saved.message + " Your changes are still shown.");
    case SaveStatus::Written:
        break;
    }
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

void TFrmMain::BitBtnSaveClick(QObject *)
{
    if (m_busy || !m_session.hasLoaded())
        return;
    const std::string path = m_session.currentPath();
    if (!confirmSaveInto(path, u"Save the changes into it all the same?"_s))
        return;
    // Read after the question: the file may have been followed while it was open.
    const veltrix::PlayerProfile edited = editedProfile();
    veltrix::SaveRequest request = m_session.saveRequest(edited);
    const veltrix::SaveResult saved = whileWaiting([&](const veltrix::Waiting &waiting) {
        request.waiting = waiting;
        return veltrix::saveEdits(request);
    });
    PlayerProfile = m_session.saved(saved, edited, editedProfile());
    showProfile();
    tellSaved(path, saved);
}

void TFrmMain::BitBtnSaveAsClick(QObject *)
{
    if (m_busy || !m_session.hasLoaded())
        return;
    // A copy is mostly made beside the shown profile: the dialog starts there, its name to edit.
    ui.SaveDlg->setInitialFolder(m_session.currentFolder());
    ui.SaveDlg->setInitialName(qtPath(ProfileList->at(CurrentProfile)));
    if (!ui.SaveDlg->execute())
        return;
    const std::string from = m_session.currentPath();
    const std::string target = ui.SaveDlg->nativeFileName();
    if (!confirmSaveInto(from, u"Save a copy of it with the changes all the same?"_s))
        return;
    // A target that is no profile is replaced only when the user says so, as Save asks.
    if (const std::string doubt = veltrix::targetDoubt(target);
        !doubt.empty() &&
        !toolkit::Application::instance()->ask(QString::fromStdString(doubt) +
                                               u"\n\nReplace it with the copy all the same?"_s))
        return;
    const veltrix::PlayerProfile edited = editedProfile();
    veltrix::SaveRequest request = m_session.saveRequest(edited);
    const veltrix::SaveResult saved = whileWaiting([&](const veltrix::Waiting &waiting) {
        request.waiting = waiting;
        return veltrix::saveEditsAs({.from = request, .target = target});
    });
    PlayerProfile = m_session.savedAs(saved, edited, editedProfile());
    showProfile();
    reportMissingBackup(target, saved);
}

// ---- Name, rank and mission

void TFrmMain::ShowRankAndMission()
{
    const unsigned rank = PlayerProfile.Rank;
    const auto rankText = veltrix::rankName(rank);
    ui.LblRank->setCaption(rankText ? text(*rankText) : u"Unknown rank (%1)"_s.arg(rank));
    ui.SpdBtnRankL->setEnabled(rank != 0);
    ui.SpdBtnRankR->setEnabled(rank != veltrix::kRankCount - 1 && rank != 255);

    const unsigned m = PlayerProfile.HighestMission;
    const auto missionText = veltrix::missionName(m);
    ui.LblMission->setCaption(missionText ? text(*missionText) : u"Unknown mission (%1)"_s.arg(m));
    ui.SpdBtnMisnL->setEnabled(m != 0);
    ui.SpdBtnMisnR->setEnabled(m != veltrix::kHighestSteppedMission && m != 255);
}

void TFrmMain::SpdBtnRankClick(QObject *Sender)
{
    stepByte(PlayerProfile.Rank, Sender);
    ShowRankAndMission();
    noteEdit();
}

void TFrmMain::SpdBtnMisnClick(QObject *Sender)
{
    stepByte(PlayerProfile.HighestMission, Sender);
    ShowRankAndMission();
    noteEdit();
}

// ---- Award and passcode grids

void TFrmMain::FillAwardGrid()
{
    fillGrid(*ui.StrGridAward, PlayerProfile.Medals, veltrix::medalIndexOfCell);
}

void TFrmMain::FillCodeGrid()
{
    fillGrid(*ui.StrGridCode, PlayerProfile.Passcodes, veltrix::passcodeIndexOfCell);
}

void TFrmMain::ReadAwardGrid()
{
    readGrid(*ui.StrGridAward, PlayerProfile.Medals, veltrix::medalIndexOfCell);
}

void TFrmMain::ReadCodeGrid()
{
    readGrid(*ui.StrGridCode, PlayerProfile.Passcodes, veltrix::passcodeIndexOfCell);
}

void TFrmMain::StrGridAwardDrawCell(QObject *, int ACol, int ARow, const QRect &Rect,
                                    const toolkit::StringGrid::DrawState &State, QPainter &canvas)
{
    const std::optional<int> v = cellValue(ui.StrGridAward->cell(ACol, ARow));
    canvas.fillRect(Rect, kBlack);
    const toolkit::Image *medal = v == 3   ? ui.ImgMGold
                                  : v == 2 ? ui.ImgMSilver
                                  : v == 1 ? ui.ImgMBronze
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
    if (cellValue(ui.StrGridCode->cell(ACol, ARow)) == 1)
        canvas.drawImage(Rect.topLeft(), ui.ImgCheck->picture());
    if (State.focused) {
        canvas.setPen(kAqua);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(Rect.adjusted(0, 0, -1, -1));
    }
}

void TFrmMain::StrGridAwardMouseDown(QObject *, Qt::MouseButton Button, int X, int Y)
{
    const auto [c, r] = ui.StrGridAward->mouseToCell(X, Y);
    if (c < 0)
        return;
    const unsigned v = unsigned(cellValue(ui.StrGridAward->cell(c, r)).value_or(0)) & 0xFF;
    if (Button == Qt::LeftButton)
        ui.StrGridAward->setCell(c, r, QString::number((v + 1) % 4));
    else if (Button == Qt::RightButton)
        ui.StrGridAward->setCell(c, r, QString::number((v + 3) % 4));
    noteEdit();
}

void TFrmMain::StrGridCodeMouseDown(QObject *, Qt::MouseButton, int X, int Y)
{
    const auto [c, r] = ui.StrGridCode->mouseToCell(X, Y);
    if (c < 0)
        return;
    ui.StrGridCode->setCell(c, r,
                            QString::number(cellValue(ui.StrGridCode->cell(c, r)) == 0 ? 1 : 0));
    noteEdit();
}

void TFrmMain::StrGridAwardMouseMove(QObject *, int X, int Y)
{
    const auto [c, r] = ui.StrGridAward->mouseToCell(X, Y);
    setAwardCellHint(c, r); // over no cell: the hint stays as it was
}

void TFrmMain::StrGridCodeMouseMove(QObject *, int X, int Y)
{
    const auto [c, r] = ui.StrGridCode->mouseToCell(X, Y);
    setCodeCellHint(c, r);
}

void TFrmMain::setAwardCellHint(int c, int r)
{
    if (const auto name = veltrix::missionNameOfCell(c, r))
        toolkit::setHint(ui.StrGridAward,
                         u"| Chapter %1 Mission %2 : %3"_s.arg(r + 1).arg(c + 1).arg(text(*name)));
}

void TFrmMain::setCodeCellHint(int c, int r)
{
    if (const auto hint = veltrix::passcodeHintOfCell(c, r))
        toolkit::setHint(ui.StrGridCode, u"| "_s + text(*hint));
}

// The keyboard on the current cell: Space, Enter and + as the left button, - as the right one.
void TFrmMain::StrGridAwardKeyDown(QObject *, int Key, Qt::KeyboardModifiers)
{
    pressCurrentCell(*ui.StrGridAward, Key, [this](Qt::MouseButton button, int x, int y) {
        StrGridAwardMouseDown(ui.StrGridAward, button, x, y);
    });
}

void TFrmMain::StrGridCodeKeyDown(QObject *, int Key, Qt::KeyboardModifiers)
{
    pressCurrentCell(*ui.StrGridCode, Key, [this](Qt::MouseButton button, int x, int y) {
        StrGridCodeMouseDown(ui.StrGridCode, button, x, y);
    });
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
    if (ui.StrGridCode->isVisibleTo(ui.PnlEditor)) {
        ui.StrGridAward->setVisible(true);
        ui.StrGridCode->setVisible(false);
        ui.BitBtnCredits->setGlyph(ui.ImgCodes->picture());
        toolkit::setHint(ui.BitBtnCredits, u"| View information about passcodes"_s);
    } else {
        ui.StrGridCode->setVisible(true);
        ui.StrGridAward->setVisible(false);
        ui.BitBtnCredits->setGlyph(ui.ImgAwards->picture());
        toolkit::setHint(ui.BitBtnCredits, u"| View information about awards"_s);
    }
}

// ---- Upgrades and insignia

void TFrmMain::ImgBIClick(QObject *Sender)
{
    auto *image = qobject_cast<toolkit::Image *>(Sender);
    if (!image)
        return;
    flipItem(image);
    noteEdit();
}

void TFrmMain::flipItem(toolkit::Image *image)
{
    InvertPicture(nameChar(image, 4) == u'B' ? kNavy : kTeal, image);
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
        if (int(PlayerProfile.ItemFlags[i]) != toolkit::tag(ui.itemPicture(i)))
            flipItem(ui.itemPicture(i));
    }
}

void TFrmMain::ReadItems()
{
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        PlayerProfile.ItemFlags[i] = quint8(toolkit::tag(ui.itemPicture(i)) & 0xFF);
}

// ---- Undo and redo

void TFrmMain::bindUndoKeys()
{
    const auto bind = [this](const QKeySequence &keys, bool redo) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this, redo] { toolkit::callHandler([this, redo] { undoOrRedo(redo); }); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), false);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), true);
}

// The record as the controls show it, the record itself left as it is until a save.
veltrix::PlayerProfile TFrmMain::shownProfile() const
{
    veltrix::PlayerProfile shown = PlayerProfile;
    readGrid(*ui.StrGridAward, shown.Medals, veltrix::medalIndexOfCell);
    readGrid(*ui.StrGridCode, shown.Passcodes, veltrix::passcodeIndexOfCell);
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        shown.ItemFlags[i] = quint8(toolkit::tag(ui.itemPicture(i)) & 0xFF);
    return shown;
}

void TFrmMain::noteEdit()
{
    m_session.edited(shownProfile());
}

// The step before (or after) on the window, and in the status line what it changed.
void TFrmMain::undoOrRedo(bool redo)
{
    if (m_busy || !ui.PnlEditor->isVisible())
        return;
    const veltrix::PlayerProfile shown = shownProfile();
    const auto change = redo ? m_session.redo(shown) : m_session.undo(shown);
    if (!change)
        return;
    PlayerProfile = change->shown;
    showProfile();
    ui.LblHint->setCaption(changeNote(redo ? u"Redone"_s : u"Undone"_s, *change, *ui.LblHint));
}

// ---- Hints and the web link

void TFrmMain::DisplayHint(QObject *)
{
    ui.LblHint->setCaption(toolkit::Application::instance()->hint());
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
