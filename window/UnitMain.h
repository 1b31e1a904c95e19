#pragma once

// TFrmMain is the editor's one window. Its form (FormMain.h, form::FrmMain) describes it: every
// control with its place, pictures, hints and screen-reader names; the numbers its pictures are
// drawn to stand in FormGeometry.h, which tools/picturegen reads too. The form knows nothing of
// this unit. UnitMain.cpp holds what the window does: which handler each event of the form calls,
// the handlers, and the start-up in five steps (the form; FormCreate; FormShow, which starts the
// intro and the search for the profiles; profilesFound, which lists and loads them; introOpened,
// which reveals the editor panel).
//
// Its public face is what the program needs. Tests and benchmarks reach the controls and the few
// pieces of state they look at through WindowProbe (WindowProbe.h), which builds on the
// protected part below; the program itself never builds one.
//
// A profile travels like this: the editing session (library/EditingSession) reads it and keeps
// it as loaded; LoadProfile then shows it in PlayerProfile: the name label, the rank and mission
// captions (edited in the record itself by their steppers), the cell texts of the award and
// passcode grids and the tags of the thirteen item pictures (the grids and the pictures hold
// those values until the next save). Save and Save As read the grids and tags back into
// PlayerProfile and hand it to the session, whose saving puts the user's edits onto the file
// as it is by then (the game may have written it meanwhile), off the GUI thread when it has to
// wait. The window also watches the shown file and shows what the session follows of it.
// Each edit is told to the session as it is made, and Ctrl+Z shows the session's step before.

#include "library/EditingSession.h"
#include "library/ProfileFolder.h"
#include "profile/PlayerProfile.h"
#include "profile/ProfileFile.h"
#include "toolkit/FileWatch.h"
#include "toolkit/Form.h"
#include "toolkit/StringGrid.h"
#include "window/FormGeometry.h"
#include "window/FormMain.h"
#include "window/ProfileSearch.h"

#include <QColor>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the window needs from the outside world, replaceable by tests.
struct FrmMainServices
{
    // The look-up of the game's install path under HKEY_LOCAL_MACHINE.
    veltrix::RegistryReader registry;
    // Where Windows keeps the user's copies of files below protected folders.
    veltrix::VirtualStoreEnvironment virtualStore;
    // Hands an address to the desktop's default handler; never blocks, reports nothing.
    std::function<void(const QString &)> openUrl;
    // How long a profile being written is waited for, and another program's lock.
    veltrix::Waiting waiting;

    static FrmMainServices defaults();
};

class TFrmMain : public toolkit::Form
{
    Q_OBJECT

public:
    explicit TFrmMain(FrmMainServices services = FrmMainServices::defaults(),
                      QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Files named on the command line take the place of the start-up scan, as if they had been
    // chosen with Open.
    void setStartupFiles(std::vector<std::string> files);

    // The editor panel, which the intro reveals: the program times its first frame.
    [[nodiscard]] QWidget *editorPanel() const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // What WindowProbe shows to tests and benchmarks; nothing else derives from this window.
    // The form, as built.
    form::FrmMain ui;
    // The shown pilot and the folder of the list; ProfileList and CurrentProfile are the
    // session's list and index as the window shows them (the list is made by FindProfiles, and
    // gone when the window closes during the intro).
    veltrix::PlayerProfile PlayerProfile;
    std::string ProfileFolder;
    std::unique_ptr<std::vector<std::string>> ProfileList;
    std::size_t CurrentProfile = 0;
    // The fan site's address: scrambled until FindProfiles restores it.
    QString WebAddress;
    // Title animation: x of the two halves' left edges, and the direction.
    qint16 IntroLeftX = 0;
    quint16 IntroRightX = form::titleRightX;
    bool IntroOpening = true;

    // The start-up search for the profiles runs, or waits for the window's first frame (FormShow
    // asked for it, it has not reported).
    [[nodiscard]] bool searching() const;
    // Step 3 without the thread: the files named on the command line, or the search run here.
    void FindProfiles();
    void LoadProfile();
    // Files chosen with Open or dropped on the window replace the list.
    void openFiles(const std::vector<std::string> &files);

private:
    // When ProfileFolder is the user's VirtualStore copy: the original folder.
    std::string m_originalFolder;
    // The list, the state as loaded, and the rules of loading, following and saving.
    veltrix::EditingSession m_session;
    // What the start-up search found besides: the prefixes there are, and where Open starts.
    std::vector<veltrix::PrefixDrive> m_prefixes;
    std::string m_openStart;

    // Each event of the form bound to its handler here.
    void connectEvents();

    // Start-up, in its order.
    void FormCreate();
    void FormShow(QObject *Sender);
    void startProfileSearch();
    void profilesFound(ProfileSearch::Result found);
    void useProfiles(ProfileSearch::Result found);
    void showProfiles();
    void introOpened();

    // Handlers and operations of the window.
    void FormClose(QObject *Sender, toolkit::Form::CloseAction &Action);
    void FormPaint(QObject *Sender, QPainter &canvas);
    void TmrIntroTimer(QObject *Sender);

    void BitBtnOpenClick(QObject *Sender);
    void BitBtnSaveClick(QObject *Sender);
    void BitBtnSaveAsClick(QObject *Sender);
    void BitBtnCreditsClick(QObject *Sender);
    void BitBtnQuitClick(QObject *Sender);
    void SpdBtnNameClick(QObject *Sender);
    void SpdBtnMisnClick(QObject *Sender);
    void SpdBtnRankClick(QObject *Sender);
    void ImgBIClick(QObject *Sender);
    void ShpWebMouseDown(QObject *Sender, Qt::MouseButton Button, int X, int Y);

    void StrGridAwardDrawCell(QObject *Sender, int ACol, int ARow, const QRect &Rect,
                              const toolkit::StringGrid::DrawState &State, QPainter &canvas);
    void StrGridAwardMouseDown(QObject *Sender, Qt::MouseButton Button, int X, int Y);
    void StrGridAwardMouseMove(QObject *Sender, int X, int Y);
    void StrGridCodeDrawCell(QObject *Sender, int ACol, int ARow, const QRect &Rect,
                             const toolkit::StringGrid::DrawState &State, QPainter &canvas);
    void StrGridCodeMouseDown(QObject *Sender, Qt::MouseButton Button, int X, int Y);
    void StrGridCodeMouseMove(QObject *Sender, int X, int Y);
    void StrGridAwardKeyDown(QObject *Sender, int Key, Qt::KeyboardModifiers Shift);
    void StrGridCodeKeyDown(QObject *Sender, int Key, Qt::KeyboardModifiers Shift);
    void StrGridAwardSelectCell(QObject *Sender, int ACol, int ARow);
    void StrGridCodeSelectCell(QObject *Sender, int ACol, int ARow);
    void ShpWebKeyDown(QObject *Sender, int Key, Qt::KeyboardModifiers Shift);
    void setAwardCellHint(int c, int r);
    void setCodeCellHint(int c, int r);

    void DisplayHint(QObject *Sender);
    void ProfileFileChanged();
    void showLook(const veltrix::EditingSession::LookResult &look);
    void showProfile();
    [[nodiscard]] veltrix::PlayerProfile editedProfile();
    [[nodiscard]] bool confirmSaveInto(const std::string &path, const QString &how);
    void tellDoubts(const std::string &path, const veltrix::PlayerProfile &profile);
    void showPendingNotice();
    // Runs `work` on a thread of its own while the window goes on (it repaints and answers the
    // pointer; Save, Save As, the steppers, Open and the watch wait), with a note in the status
    // line when it takes more than a moment; returns what it returned, or throws what it threw.
    [[nodiscard]] veltrix::SaveResult whileWaiting(
        const std::function<veltrix::SaveResult(const veltrix::Waiting &)> &work);
    void tellSaved(const std::string &path, const veltrix::SaveResult &saved);
    void updateNameSteppers();
    void ShowRankAndMission();
    void FillAwardGrid();
    void FillCodeGrid();
    void ReadAwardGrid();
    void ReadCodeGrid();
    void ShowItems();
    void ReadItems();
    void InvertPicture(QColor Colour, toolkit::Image *Image);
    // An item's picture and tag turned over, as a click does.
    void flipItem(toolkit::Image *image);

    // Undo and redo: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y, whatever control has the focus. Each edit
    // handler tells the session of its edit (noteEdit); the keys walk the session's history.
    void bindUndoKeys();
    [[nodiscard]] veltrix::PlayerProfile shownProfile() const;
    void noteEdit();
    void undoOrRedo(bool redo);

    [[nodiscard]] std::string currentProfilePath() const;
    // ProfileList, CurrentProfile and ProfileFolder as the session has them.
    void syncList();
    void replaceProfileList(const std::vector<std::string> &files);

    FrmMainServices m_services;
    toolkit::FileWatch *m_watch = nullptr; // the shown profile's file
    QTimer *m_lookAgain = nullptr;         // a file being written is looked at again
    bool m_busy = false;                   // a save waits off the GUI thread
    bool m_followPending = false;          // the watch told meanwhile
    QString m_pendingNotice;               // said once the editor panel is shown
    std::optional<std::vector<std::string>> m_startupFiles;
    bool m_searchDue = false; // FormShow asked for the start-up search
    bool m_searchDone = false;
    bool m_panelWaits = false;               // the intro has ended before the search
    std::unique_ptr<ProfileSearch> m_search; // last: it waits for its thread first
};

// The fan site's address from its scrambled form: character i (counting from 1) lowered by i,
// modulo 256, and "http://" in front.
[[nodiscard]] QString restoreWebAddress(const QByteArray &scrambled);
