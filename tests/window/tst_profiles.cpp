// Finding the profiles at start-up, stepping through them, and replacing them with Open, with
// files named on the command line or dropped on the window.

#include "WindowFixture.h"

#ifndef Q_OS_WIN
#include "LauncherHomes.h"
#endif

#include <QFileDialog>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace {

veltrix::PlayerProfile withRank(int rank)
{
    veltrix::PlayerProfile p;
    p.Rank = std::uint8_t(rank);
    return p;
}

QStringList names(const WindowProbe &w)
{
    QStringList out;
    for (const std::string &n : *w.ProfileList)
        out << QString::fromStdString(n);
    return out;
}

// An executor that picks files of `folder` as a user would type them into the dialog.
toolkit::FileDialog::Executor choose(const QString &folder, const QStringList &files,
                                     QStringList *initialDirs = nullptr)
{
    return [=](QFileDialog &dialog) {
        if (initialDirs)
            *initialDirs << QDir::toNativeSeparators(dialog.directory().absolutePath());
        if (files.isEmpty())
            return false; // cancelled
        dialog.setDirectory(folder);
        QStringList quoted;
        for (const QString &f : files)
            quoted << u'"' + f + u'"';
        dialog.selectFile(quoted.join(u' '));
        return true;
    };
}

} // namespace

class TestProfiles : public QObject
{
    Q_OBJECT

private slots:
    void startUpListsAndShowsTheFirst_data();
    void startUpListsAndShowsTheFirst();
    void steppingMovesThroughTheList();
    void everyEntryOfALongListCanBeReached();
    void folderComesFromTheRegistry_data();
    void folderComesFromTheRegistry();
    void findsTheGameOfEveryLauncher_data();
    void findsTheGameOfEveryLauncher();
    void virtualStoreCopyIsTheFolder();
    void dialogsArePreparedAtShow();
    void openReplacesTheList();
    void openCancelledChangesNothing();
    void unreadableProfileIsReportedAndNotShown();
    void manyProfilesSomeUnreadable();
    void filesFromTheCommandLineAndByDrop();
};

void TestProfiles::startUpListsAndShowsTheFirst_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList{u"Player_01.sav"_s} << QStringList{u"Player_01.sav"_s};
    QTest::newRow("decoys and mixed case")
        << QStringList{u"Player_1.sav"_s,      u"Player_100.sav"_s, u"player_03.SAV"_s,
                       u"Player_02.sav.bak"_s, u"Player_02.prv"_s,  u"notes.txt"_s,
                       u"PLAYER_01.sav"_s,     u"Player_AB.sav"_s}
        << QStringList{u"PLAYER_01.sav"_s, u"player_03.SAV"_s, u"Player_AB.sav"_s};
}

void TestProfiles::startUpListsAndShowsTheFirst()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    fixture::Window f;
    for (int i = 0; i < files.size(); ++i)
        f.addProfile(files[i], withRank(i + 1), "Pilot " + QByteArray::number(i));
    WindowProbe &w = f.create();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(names(w), listed);
    QCOMPARE(w.CurrentProfile, std::size_t(0));
    QVERIFY(!w.SpdBtnNameL->isEnabled());
    QCOMPARE(w.SpdBtnNameR->isEnabled(), listed.size() > 1);
    QCOMPARE(w.BitBtnSave->isEnabled(), !listed.isEmpty());
    QCOMPARE(w.BitBtnSaveAs->isEnabled(), !listed.isEmpty());
    if (!listed.isEmpty()) {
        const int index = int(files.indexOf(listed.first()));
        QCOMPARE(w.LblName->caption(), u"Pilot %1"_s.arg(index).leftJustified(19));
        QCOMPARE(int(f.playerProfile().Rank), index + 1);
    } else {
        QCOMPARE(w.LblName->caption(), u"Welcome to the Veltrix 2.0 -"_s);
    }
}

void TestProfiles::steppingMovesThroughTheList()
{
    fixture::Window f;
    for (int i = 1; i <= 3; ++i)
        f.addProfile(u"Player_0%1.sav"_s.arg(i), withRank(i), "Pilot " + QByteArray::number(i));
    WindowProbe &w = f.showEditor();
    QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    QCOMPARE(w.CurrentProfile, std::size_t(2));
    QCOMPARE(int(f.playerProfile().Rank), 3);
    QVERIFY(!w.SpdBtnNameR->isEnabled());
    QVERIFY(w.SpdBtnNameL->isEnabled());
    QTest::mouseClick(w.SpdBtnNameL, Qt::LeftButton);
    QCOMPARE(w.CurrentProfile, std::size_t(1));
    QCOMPARE(w.LblName->caption().trimmed(), u"Pilot 2"_s);
    QVERIFY(w.SpdBtnNameR->isEnabled());
    QVERIFY(w.SpdBtnNameL->isEnabled());
    QVERIFY(f.errors.isEmpty());
}

// The index is as wide as the list: every one of 300 profiles is reachable.
void TestProfiles::everyEntryOfALongListCanBeReached()
{
    fixture::Window f;
    // Player_??.sav takes two characters: 300 distinct ones.
    const QString chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    for (int i = 0; i < 300; ++i)
        f.addProfile(u"Player_"_s + chars[i / 36] + chars[i % 36] + u".sav"_s, withRank(i % 16));
    WindowProbe &w = f.create();
    QCOMPARE(w.ProfileList->size(), std::size_t(300));
    for (int i = 1; i < 300; ++i)
        w.SpdBtnNameR->onClick(w.SpdBtnNameR);
    QCOMPARE(w.CurrentProfile, std::size_t(299));
    QCOMPARE(int(f.playerProfile().Rank), 299 % 16);
    QVERIFY(!w.SpdBtnNameR->isEnabled());
    QVERIFY(w.SpdBtnNameL->isEnabled());
    QVERIFY(f.errors.isEmpty());
}

void TestProfiles::folderComesFromTheRegistry_data()
{
    QTest::addColumn<bool>("hasKey");
    QTest::newRow("install path") << true;
    QTest::newRow("no registry entry") << false;
}

void TestProfiles::folderComesFromTheRegistry()
{
    QFETCH(bool, hasKey);
    fixture::Window f;
    if (!hasKey)
        f.installPath.reset();
    f.addProfile(u"Player_01.sav"_s, {});
    WindowProbe &w = f.create();
    QCOMPARE(QString::fromStdString(f.profileFolder()),
             hasKey ? f.folder() : QDir::toNativeSeparators(u"/PlayerProfiles"_s));
    QCOMPARE(w.ProfileList->size(), std::size_t(hasKey ? 1 : 0));
    QVERIFY(f.errors.isEmpty());
}

void TestProfiles::findsTheGameOfEveryLauncher_data()
{
#ifndef Q_OS_WIN
    launcherhomes::addLayoutRows();
#else
    QTest::addColumn<int>("layout"); // no rows: the game's key is in the registry there
#endif
}

// The game as each launcher installs it: the window finds its profile through the program's own
// search of the home folder, and shows it.
void TestProfiles::findsTheGameOfEveryLauncher()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps the game's key in its registry, not in prefixes");
#else
    QFETCH(int, layout);
    fixture::Window f;
    const QString home = f.dir.filePath(u"home"_s);
    QString prefix = launcherhomes::brokenLaunchersGame(home);
    QByteArray pilot = "Proton Pilot";
    if (layout < 0) {
        launcherhomes::writeBrokenLaunchers(home);
    } else {
        prefix = launcherhomes::layouts()[layout].make(home, f.dir.filePath(u"disk"_s));
        pilot = "Launcher Pilot";
    }
    if (QTest::currentTestFailed())
        return;
    f.wineSearch = veltrix::RegistryEnvironment{home.toStdString(), std::nullopt};
    WindowProbe &w = f.showEditor();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(QString::fromStdString(f.profileFolder()),
             prefix + u"/drive_c/Games/Halvorn/PlayerProfiles"_s);
    QCOMPARE(names(w), QStringList{u"Player_01.sav"_s});
    QCOMPARE(w.LblName->caption().trimmed(), QString::fromLatin1(pilot));
#endif
}

// The game in a protected folder, and the copy Windows made of its profile folder for this
// user, as Windows would (Wine makes none): the copy's profiles are the ones listed, shown and
// saved, the original's others are listed too, and the dialogs start in the copy.
void TestProfiles::virtualStoreCopyIsTheFolder()
{
#ifndef Q_OS_WIN
    QSKIP("VirtualStore copies are made of Windows paths on Windows alone");
#else
    fixture::Window f;
    const QString root = QDir::toNativeSeparators(f.dir.path());
    const QString programFiles = root + u"\\Program Files (x86)"_s;
    const QString install = programFiles + u"\\Halvorn"_s;
    const QString local = root + u"\\Local"_s;
    f.installPath = install;
    f.virtualStore = {local.toStdString(), (root + u"\\Program Files"_s).toStdString(),
                      programFiles.toStdString(), (root + u"\\Windows"_s).toStdString()};
    const QString original = install + u"\\PlayerProfiles"_s;
    const QString copy = local + u"\\VirtualStore"_s + original.mid(2);
    QVERIFY(QDir().mkpath(original) && QDir().mkpath(copy));
    fixture::writeFile(original + u"\\Player_01.sav"_s,
                       fixture::profileBytes(withRank(1), "Original"));
    fixture::writeFile(original + u"\\Player_02.sav"_s,
                       fixture::profileBytes(withRank(2), "Only there"));
    fixture::writeFile(copy + u"\\player_01.SAV"_s, fixture::profileBytes(withRank(5), "Stored"));
    const QByteArray originalBytes = fixture::readFile(original + u"\\Player_01.sav"_s);

    WindowProbe &w = f.showEditor();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(QString::fromStdString(f.profileFolder()), copy);
    QCOMPARE(names(w), (QStringList{u"player_01.SAV"_s, u"Player_02.sav"_s}));
    QCOMPARE(w.LblName->caption().trimmed(), u"Stored"_s);
    QCOMPARE(w.OpenDlg->initialDir(), copy);
    QCOMPARE(w.SaveDlg->initialDir(), copy);
    QVERIFY(w.OpenDlg->sidebarFolders().contains(original));

    // Save writes the copy, with its backup beside it; the original stays as it was.
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(int(fixture::readFile(copy + u"\\player_01.SAV"_s)[49]), 6);
    QVERIFY(QFile::exists(copy + u"\\player_01.prv"_s));
    QCOMPARE(fixture::readFile(original + u"\\Player_01.sav"_s), originalBytes);
    QVERIFY(!QFile::exists(original + u"\\Player_01.prv"_s));

    // The profile only in the original is read from there.
    w.SpdBtnNameR->onClick(w.SpdBtnNameR);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(w.LblName->caption().trimmed(), u"Only there"_s);
    QCOMPARE(int(f.playerProfile().Rank), 2);
#endif
}

void TestProfiles::dialogsArePreparedAtShow()
{
    fixture::Window f;
    WindowProbe &w = f.create();
    QCOMPARE(w.OpenDlg->defaultExt(), u"sav"_s);
    QCOMPARE(w.OpenDlg->filter(), u"Player Profile File (*.SAV)|*.SAV|Player Profile Backup File "
                                  u"(*.BAK)|*.BAK|All Files (*.*)|*.*"_s);
    QCOMPARE(w.OpenDlg->initialDir(), f.folder());
    QCOMPARE(w.OpenDlg->options(),
             toolkit::FileDialog::Options(toolkit::FileDialog::AllowMultiSelect |
                                          toolkit::FileDialog::FileMustExist));
    QCOMPARE(w.SaveDlg->defaultExt(), u"sav"_s);
    QCOMPARE(w.SaveDlg->filter(), u"Player Profile File (*.SAV)|*.SAV|"_s);
    QCOMPARE(w.SaveDlg->initialDir(), f.folder());
    QCOMPARE(w.SaveDlg->options(),
             toolkit::FileDialog::Options(toolkit::FileDialog::OverwritePrompt));
}

void TestProfiles::openReplacesTheList()
{
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, withRank(1));
    f.addProfile(u"Player_02.sav"_s, withRank(2));
    const QString other = QDir::toNativeSeparators(f.dir.filePath(u"elsewhere"_s));
    QDir().mkpath(other);
    for (int i = 7; i <= 9; ++i)
        fixture::writeFile(other + u"/Pilot_%1.sav"_s.arg(i),
                           fixture::profileBytes(withRank(i), "Other " + QByteArray::number(i)));
    WindowProbe &w = f.showEditor();
    w.SpdBtnNameR->onClick(w.SpdBtnNameR);
    QCOMPARE(w.CurrentProfile, std::size_t(1));

    QStringList initialDirs;
    w.OpenDlg->setExecutor(
        choose(other, {u"Pilot_9.sav"_s, u"Pilot_7.sav"_s, u"Pilot_8.sav"_s}, &initialDirs));
    QTest::mouseClick(w.BitBtnOpen, Qt::LeftButton);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(names(w), (QStringList{u"Pilot_9.sav"_s, u"Pilot_7.sav"_s, u"Pilot_8.sav"_s}));
    QCOMPARE(QString::fromStdString(f.profileFolder()), other);
    QCOMPARE(w.CurrentProfile, std::size_t(0));
    QCOMPARE(int(f.playerProfile().Rank), 9);
    QCOMPARE(w.LblName->caption().trimmed(), u"Other 9"_s);
    QVERIFY(!w.SpdBtnNameL->isEnabled());
    QVERIFY(w.SpdBtnNameR->isEnabled());

    // The dialog keeps opening in the folder found at start-up.
    QTest::mouseClick(w.BitBtnOpen, Qt::LeftButton);
    QCOMPARE(initialDirs, (QStringList{f.folder(), f.folder()}));
}

void TestProfiles::openCancelledChangesNothing()
{
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, withRank(1));
    f.addProfile(u"Player_02.sav"_s, withRank(2));
    WindowProbe &w = f.showEditor();
    w.SpdBtnNameR->onClick(w.SpdBtnNameR);
    w.OpenDlg->setExecutor(choose(QString(), {}));
    QTest::mouseClick(w.BitBtnOpen, Qt::LeftButton);
    const QImage before = fixture::shot(w); // with the focus on Open now
    QTest::mouseClick(w.BitBtnOpen, Qt::LeftButton);
    QCOMPARE(names(w), (QStringList{u"Player_01.sav"_s, u"Player_02.sav"_s}));
    QCOMPARE(w.CurrentProfile, std::size_t(1));
    QCOMPARE(QString::fromStdString(f.profileFolder()), f.folder());
    QCOMPARE(fixture::shot(w), before);
    QVERIFY(f.errors.isEmpty());
}

// A profile that cannot be read is reported; the window keeps showing the pilot before, which
// can no longer be saved, since the file now selected is not the one shown. Stepping goes on.
void TestProfiles::unreadableProfileIsReportedAndNotShown()
{
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, withRank(1), "First");
    f.addProfile(u"Player_02.sav"_s, withRank(2), "Broken", 60);
    f.addProfile(u"Player_03.sav"_s, withRank(3), "Third");
    WindowProbe &w = f.showEditor();
    QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    // Looked at once more a moment later: it might have been caught half-written.
    QVERIFY(!w.BitBtnSave->isEnabled());
    QTRY_COMPARE(f.errors.size(), 1);
    QCOMPARE(f.errors.first(),
             f.file(u"Player_02.sav"_s) +
                 u" is not a player profile: it has 60 bytes, a profile has at least 161"_s);
    QCOMPARE(w.CurrentProfile, std::size_t(1));
    QCOMPARE(w.LblName->caption().trimmed(), u"First"_s);
    QCOMPARE(int(f.playerProfile().Rank), 1);
    QCOMPARE(w.LblRank->caption(), u"Cadet"_s);
    QVERIFY(!w.BitBtnSave->isEnabled());
    QVERIFY(!w.BitBtnSaveAs->isEnabled());
    QVERIFY(w.SpdBtnNameL->isEnabled());
    QVERIFY(w.SpdBtnNameR->isEnabled());

    QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(w.LblName->caption().trimmed(), u"Third"_s);
    QVERIFY(w.BitBtnSave->isEnabled());
    QVERIFY(!w.SpdBtnNameR->isEnabled());

    // A file that vanished says so in the words every open failure uses.
    QFile::remove(f.file(u"Player_01.sav"_s));
    QTest::mouseClick(w.SpdBtnNameL, Qt::LeftButton);
    QTRY_COMPARE(f.errors.size(), 2);
    QTest::mouseClick(w.SpdBtnNameL, Qt::LeftButton);
    QCOMPARE(f.errors.size(), 3);
    QCOMPARE(f.errors.last(),
             u"Cannot open file "_s + f.file(u"Player_01.sav"_s) + u": no such file"_s);
    QCOMPARE(w.CurrentProfile, std::size_t(0));
    QVERIFY(!w.SpdBtnNameL->isEnabled());
}

// 300 profiles, every seventh of them broken in one of three ways: stepping through all of them
// reports each broken one once and shows every good one.
void TestProfiles::manyProfilesSomeUnreadable()
{
    fixture::Window f;
    const QString chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    int broken = 0;
    for (int i = 0; i < 300; ++i) {
        const QString name = u"Player_"_s + chars[i / 36] + chars[i % 36] + u".sav"_s;
        if (i % 7 != 3) {
            f.addProfile(name, withRank(i % 16), "Pilot " + QByteArray::number(i));
            continue;
        }
        ++broken;
        if (i % 3 == 0)
            f.addProfile(name, {}, "short", 100);
        else if (i % 3 == 1)
            QVERIFY(QDir().mkpath(f.file(name))); // a folder of that name
        else
            f.addProfile(name, {}, "empty", 0);
    }
    WindowProbe &w = f.create();
    QCOMPARE(w.ProfileList->size(), std::size_t(300));
    int shown = 1;
    for (int i = 1; i < 300; ++i) {
        QVERIFY2(w.SpdBtnNameR->isEnabled(), qPrintable(u"at %1"_s.arg(i)));
        const qsizetype errors = f.errors.size();
        QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);
        QCOMPARE(w.CurrentProfile, std::size_t(i));
        // A file too short is looked at again before it is reported.
        QTRY_VERIFY(f.errors.size() > errors || w.BitBtnSave->isEnabled());
        if (f.errors.size() == errors) {
            ++shown;
            QCOMPARE(w.LblName->caption().trimmed(), u"Pilot %1"_s.arg(i));
            QVERIFY(w.BitBtnSave->isEnabled());
        } else {
            QVERIFY(!w.BitBtnSave->isEnabled());
        }
    }
    QCOMPARE(f.errors.size(), broken);
    QCOMPARE(shown, 300 - broken);
    QVERIFY(!w.SpdBtnNameR->isEnabled());
}

void TestProfiles::filesFromTheCommandLineAndByDrop()
{
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, withRank(1));
    const QString other = QDir::toNativeSeparators(f.dir.filePath(u"saves"_s));
    QDir().mkpath(other);
    fixture::writeFile(other + u"/b.sav"_s, fixture::profileBytes(withRank(5), "Bee"));
    fixture::writeFile(other + u"/a.sav"_s, fixture::profileBytes(withRank(6), "Ay"));

    WindowProbe &w = f.create(false);
    w.setStartupFiles({(other + u"/b.sav"_s).toStdString(), (other + u"/a.sav"_s).toStdString()});
    w.show();
    QCOMPARE(names(w), (QStringList{u"b.sav"_s, u"a.sav"_s}));
    QCOMPARE(QString::fromStdString(f.profileFolder()), other);
    QCOMPARE(int(f.playerProfile().Rank), 5);
    QCOMPARE(w.OpenDlg->initialDir(), other);
    QCOMPARE(f.registryReads, 0); // the files take the folder's place: no search

    f.finishIntro();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(f.file(u"Player_01.sav"_s))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &drop);
    QCOMPARE(names(w), QStringList{u"Player_01.sav"_s});
    QCOMPARE(QString::fromStdString(f.profileFolder()), f.folder());
    QCOMPARE(int(f.playerProfile().Rank), 1);
    QVERIFY(f.errors.isEmpty());

    // Files of another folder cannot join the list: their names would lead to other files.
    mime.setUrls({QUrl::fromLocalFile(other + u"/a.sav"_s),
                  QUrl::fromLocalFile(f.file(u"Player_01.sav"_s)),
                  QUrl::fromLocalFile(other + u"/b.sav"_s)});
    QDragEnterEvent enterAgain(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &enterAgain);
    QDropEvent mixed(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &mixed);
    QCOMPARE(names(w), (QStringList{u"a.sav"_s, u"b.sav"_s}));
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.errors.first(),
             u"Only files of one folder can be opened together, here those of "_s + other +
                 u". Left out:\n"_s + f.file(u"Player_01.sav"_s));
    QCOMPARE(int(f.playerProfile().Rank), 6);
    QCOMPARE(f.registryReads, 0);
}

QTEST_MAIN(TestProfiles)
#include "tst_profiles.moc"
