// The open and save dialogs: filters, settings reaching the Qt dialog, choosing and replacing
// files, hidden folders, the sidebar, and text that fits.

#include "TestFiles.h"
#include "WhenModal.h"
#include "toolkit/OpenDialog.h"
#include "toolkit/SaveDialog.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <memory>

using namespace toolkit;
using namespace Qt::StringLiterals;

using whenmodal::whenModal;

namespace {

const QString kOpenFilter = QStringLiteral("Player Profile File (*.SAV)|*.SAV|Player Profile "
                                           "Backup File (*.BAK)|*.BAK|All Files (*.*)|*.*");

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void typeText(QWidget *dialog, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // Typed into the focused field, as a user does: the dialog rewrites an unfocused field with
    // the names its list selects. On a real window system the focus comes when the window is
    // activated, later.
    dialog->activateWindow();
    QTRY_VERIFY(edit->hasFocus());
    edit->clear();
    QTest::keyClicks(edit, text);
}

void typeName(QWidget *dialog, const QString &text)
{
    typeText(dialog, text);
    QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
}

// The names the name field offers to complete what is typed.
QStringList completions(QWidget *dialog)
{
    QStringList names;
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit || !edit->completer())
        return names;
    const QAbstractItemModel *model = edit->completer()->completionModel();
    for (int i = 0; i < model->rowCount(); ++i)
        names.append(model->index(i, 0).data().toString());
    return names;
}

// The first text of the detail view that is cut short, a column title or a cell; empty: none.
QString cutText(QTreeView *view)
{
    const QHeaderView *header = view->header();
    for (int c = 0; c < header->count(); ++c) {
        if (header->sectionSize(c) < header->sectionSizeHint(c))
            return u"the title of column %1"_s.arg(c);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r) {
            const QModelIndex cell = view->model()->index(r, c, root);
            if (view->visualRect(cell).width() < view->sizeHintForIndex(cell).width())
                return cell.data().toString();
        }
    }
    return {};
}

QStringList listed(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    if (!view)
        return names;
    const QModelIndex root = view->rootIndex();
    for (int i = 0; i < view->model()->rowCount(root); ++i)
        names.append(view->model()->index(i, 0, root).data().toString());
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameFilters_data();
    void nameFilters();
    void settingsReachTheQtDialog();
    void openSeveralTypedFiles();
    void saveAsksBeforeReplacing();
    void cancelKeepsTheLastChoice();
    void hiddenFoldersShowAndComplete_data();
    void hiddenFoldersShowAndComplete();
    void textFitsAtTheDefaultSize();
    void typeIsWhatTheFilterCallsIt();
    void sidebarOffersTheGivenFolders();
    void qtSettingsStayAsTheyWere_data();
    void qtSettingsStayAsTheyWere();
    void saveStartsWithTheGivenName();

private:
    QTemporaryDir m_settings;
    std::unique_ptr<whenmodal::Guard> m_guard;
};

void TestFileDialog::initTestCase()
{
    // Qt's dialog keeps its state (sidebar, columns, last folder) in the user's settings and
    // reads them back in each new dialog: each run of the tests starts from none.
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestFileDialog::init()
{
    m_guard = std::make_unique<whenmodal::Guard>();
}

void TestFileDialog::cleanup()
{
    m_guard.reset();
}

void TestFileDialog::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("open dialog's three")
        << kOpenFilter
        << QStringList{QStringLiteral("Player Profile File (*.SAV) (*.SAV)"),
                       QStringLiteral("Player Profile Backup File (*.BAK) (*.BAK)"),
                       QStringLiteral("All Files (*.*) (*)")};
    QTest::newRow("save dialog's one, trailing bar")
        << QStringLiteral("Player Profile File (*.SAV)|*.SAV|")
        << QStringList{QStringLiteral("Player Profile File (*.SAV) (*.SAV)")};
    QTest::newRow("several patterns")
        << QStringLiteral("Profiles|Player_??.sav;*.prv")
        << QStringList{QStringLiteral("Profiles (Player_??.sav *.prv)")};
    QTest::newRow("description without patterns dropped")
        << QStringLiteral("Text|*.txt|Lonely") << QStringList{QStringLiteral("Text (*.txt)")};
    QTest::newRow("empty patterns dropped")
        << QStringLiteral("None||Some|*.s") << QStringList{QStringLiteral("Some (*.s)")};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestFileDialog::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(FileDialog::nameFilters(filter), qt);
}

void TestFileDialog::settingsReachTheQtDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    OpenDialog open(nullptr, QStringLiteral("OpenDlg"));
    open.setOptions(FileDialog::AllowMultiSelect | FileDialog::FileMustExist);
    open.setFilter(kOpenFilter);
    open.setDefaultExt(QStringLiteral("sav"));
    open.setInitialDir(dir.path());
    struct Seen
    {
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        bool qtDialog = false, confirmOverwrite = false, caseSensitive = true;
        QString suffix, folder, filter;
    };
    const auto record = [](Seen &seen) {
        return [&seen](QFileDialog &dialog) {
            seen.mode = dialog.acceptMode();
            seen.fileMode = dialog.fileMode();
            seen.qtDialog = dialog.testOption(QFileDialog::DontUseNativeDialog);
            seen.confirmOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            seen.caseSensitive = dialog.filter().testFlag(QDir::CaseSensitive);
            seen.suffix = dialog.defaultSuffix();
            seen.folder = dialog.directory().absolutePath();
            seen.filter = dialog.selectedNameFilter();
            return false;
        };
    };
    Seen opened;
    open.setExecutor(record(opened));
    QVERIFY(!open.execute());
    QCOMPARE(opened.mode, QFileDialog::AcceptOpen);
    QCOMPARE(opened.fileMode, QFileDialog::ExistingFiles);
    QVERIFY(opened.qtDialog);
    QVERIFY(!opened.caseSensitive);
    QCOMPARE(opened.suffix, QStringLiteral("sav"));
    QCOMPARE(opened.folder, QDir(dir.path()).absolutePath());
    QCOMPARE(opened.filter, QStringLiteral("Player Profile File (*.SAV)")); // details hidden

    SaveDialog save(nullptr, QStringLiteral("SaveDlg"));
    save.setOptions(FileDialog::OverwritePrompt);
    Seen saved;
    save.setExecutor(record(saved));
    QVERIFY(!save.execute());
    QCOMPARE(saved.mode, QFileDialog::AcceptSave);
    QCOMPARE(saved.fileMode, QFileDialog::AnyFile);
    QVERIFY(saved.confirmOverwrite);
    QCOMPARE(saved.folder, QDir::current().absolutePath());
}

// The real dialog, driven as a user would: the profiles show whatever the case of their
// names, two names are typed (one without extension), the dialog returns both in order.
void TestFileDialog::openSeveralTypedFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"player_01.sav", "player_02.sav", "PLAYER_03.SAV", "notes.txt"})
        touch(dir.filePath(QString::fromLatin1(name)));
    OpenDialog open(nullptr, QStringLiteral("OpenDlg"));
    open.setOptions(FileDialog::AllowMultiSelect | FileDialog::FileMustExist);
    open.setFilter(kOpenFilter);
    open.setDefaultExt(QStringLiteral("sav"));
    open.setInitialDir(dir.path());

    QStringList shown, types;
    whenModal(this, [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        QTRY_COMPARE(listed(dialog).size(), 3);
        shown = listed(dialog);
        if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                types.append(combo->itemText(i));
        typeName(dialog, QStringLiteral("\"player_02\" \"player_01.sav\""));
    });
    QVERIFY(open.execute());
    QCOMPARE(shown, (QStringList{QStringLiteral("player_01.sav"), QStringLiteral("player_02.sav"),
                                 QStringLiteral("PLAYER_03.SAV")}));
    QCOMPARE(types, (QStringList{QStringLiteral("Player Profile File (*.SAV)"),
                                 QStringLiteral("Player Profile Backup File (*.BAK)"),
                                 QStringLiteral("All Files (*.*)")}));
    const QString first = QDir::toNativeSeparators(dir.filePath(QStringLiteral("player_02.sav")));
    QCOMPARE(open.files(), (QStringList{first, QDir::toNativeSeparators(dir.filePath(
                                                   QStringLiteral("player_01.sav")))}));
    QCOMPARE(open.fileName(), first);
}

void TestFileDialog::saveAsksBeforeReplacing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    touch(dir.filePath(QStringLiteral("copy.sav")));
    SaveDialog save(nullptr, QStringLiteral("SaveDlg"));
    save.setOptions(FileDialog::OverwritePrompt);
    save.setFilter(QStringLiteral("Player Profile File (*.SAV)|*.SAV|"));
    save.setDefaultExt(QStringLiteral("sav"));
    save.setInitialDir(dir.path());

    QString question;
    whenModal(this, [&](QWidget *dialog) {
        whenModal(this, [&](QWidget *box) {
            auto *messageBox = qobject_cast<QMessageBox *>(box);
            QVERIFY(messageBox);
            question = messageBox->text();
            messageBox->button(QMessageBox::Yes)->click();
        });
        typeName(dialog, QStringLiteral("copy"));
    });
    QVERIFY(save.execute());
    QVERIFY(question.contains(QStringLiteral("copy.sav")));
    QCOMPARE(save.fileName(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("copy.sav"))));
}

void TestFileDialog::cancelKeepsTheLastChoice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SaveDialog save;
    save.setDefaultExt(QStringLiteral("sav"));
    save.setInitialDir(dir.path());
    whenModal(this, [](QWidget *dialog) { typeName(dialog, QStringLiteral("new")); });
    QVERIFY(save.execute());
    const QString chosen = save.fileName();
    QCOMPARE(chosen, QDir::toNativeSeparators(dir.filePath(QStringLiteral("new.sav"))));
    whenModal(this, [](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    QVERIFY(!save.execute());
    QCOMPARE(save.fileName(), chosen);
    QCOMPARE(save.files(), QStringList{chosen});
}

// The folders where profiles live are hidden ones: they show, and a typed path through them
// completes, even when typed faster than the folders are read.
void TestFileDialog::hiddenFoldersShowAndComplete_data()
{
    QTest::addColumn<QString>("typed"); // ~ is the home folder, % the dialog's folder
    QTest::addColumn<QString>("completed");
    QTest::newRow("a dot") << u"."_s << u".wine"_s;
    QTest::newRow("a hidden name begun") << u"%/.lo"_s << u".local"_s;
#ifndef Q_OS_WIN // where ~ is the home folder, and a dot makes a name hidden
    QTest::newRow("from the home folder") << u"~/.w"_s << u".wine"_s;
    QTest::newRow("below a hidden folder") << u"~/.local/share/St"_s << u"Steam"_s;
#endif
}

void TestFileDialog::hiddenFoldersShowAndComplete()
{
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *folder : {".wine/drive_c", ".local/share/Steam", "Saves"})
        QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    typed.replace(u'%', dir.path());

    OpenDialog open;
    open.setFilter(kOpenFilter);
    open.setInitialDir(dir.path());
    QStringList shown, offered;
    whenModal(this, [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        // Closed whatever is seen, so that a failure shows at once in the checks below.
        const auto reject = qScopeGuard([dialog] { dialog->reject(); });
        (void)QTest::qWaitFor([dialog] { return listed(dialog).size() == 3; });
        shown = listed(dialog);
        typeText(dialog, typed);
        (void)QTest::qWaitFor([&] { return completions(dialog).contains(completed); });
        offered = completions(dialog);
    });
    QVERIFY(!open.execute());
    QCOMPARE(shown, (QStringList{u".local"_s, u".wine"_s, u"Saves"_s}));
    QVERIFY2(offered.contains(completed), qPrintable(offered.join(u' ')));
}

// At the dialog's own size the detail view shows every size, type and date in full, and the
// sidebar its folders' names.
void TestFileDialog::textFitsAtTheDefaultSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    testfiles::writeFile(dir.filePath(u"Player_01.sav"_s), QByteArray(512, 'p'));
    testfiles::writeFile(dir.filePath(u"Player_02.sav"_s), QByteArray(2000, 'p'));
    QVERIFY(QDir(dir.path()).mkpath(u"Old saves"_s));
    QVERIFY(QDir(dir.path()).mkpath(u"PlayerProfiles"_s));
    QVERIFY(QDir(dir.path()).mkpath(u"steamapps/compatdata"_s));
    OpenDialog open;
    open.setFilter(kOpenFilter);
    open.setInitialDir(dir.path());
    open.setSidebarFolders(
        {dir.filePath(u"PlayerProfiles"_s), dir.filePath(u"steamapps/compatdata"_s)});
    QString cut;
    QStringList cutPlaces;
    int width = 0, room = 0;
    whenModal(this, [&](QWidget *dialog) {
        const auto reject = qScopeGuard([dialog] { static_cast<QDialog *>(dialog)->reject(); });
        auto *detail = dialog->findChild<QAbstractButton *>(u"detailModeButton"_s);
        auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
        auto *sidebar = dialog->findChild<QAbstractItemView *>(u"sidebar"_s);
        QVERIFY(detail && view && sidebar);
        QTest::mouseClick(detail, Qt::LeftButton);
        QTRY_VERIFY(view->isVisible());
        const auto sizeOf = [view](const QString &name) {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                if (view->model()->index(r, 0, root).data().toString() == name)
                    return view->model()->index(r, 1, root).data().toString();
            return QString();
        };
        QTRY_COMPARE(sizeOf(u"Player_01.sav"_s), u"512 bytes"_s);
        QTRY_VERIFY(!sizeOf(u"Player_02.sav"_s).isEmpty());
        (void)QTest::qWaitFor([view] { return cutText(view).isEmpty(); });
        cut = cutText(view);
        width = view->header()->length();
        room = view->viewport()->width();
        const auto cutNames = [sidebar] {
            QStringList names;
            for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
                const QModelIndex place = sidebar->model()->index(r, 0);
                if (sidebar->viewport()->width() < sidebar->sizeHintForIndex(place).width())
                    names.append(place.data().toString());
            }
            return names;
        };
        (void)QTest::qWaitFor([&] { return cutNames().isEmpty(); });
        cutPlaces = cutNames();
    });
    QVERIFY(!open.execute());
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QVERIFY2(width <= room, qPrintable(u"%1 of %2"_s.arg(width).arg(room)));
    QVERIFY2(cutPlaces.isEmpty(), qPrintable(cutPlaces.join(u' ')));
}

// The detail view's type column calls a file that a filter lists by the filter's name, not by
// the desktop's type of its extension (*.sav: SPSS data, when a MIME database is installed).
void TestFileDialog::typeIsWhatTheFilterCallsIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name :
         {u"Player_01.sav"_s, u"PLAYER_02.SAV"_s, u"Player_01.bak"_s, u"notes.txt"_s})
        touch(dir.filePath(name));
    QVERIFY(QDir(dir.path()).mkpath(u"PlayerProfiles.sav"_s));
    OpenDialog open;
    open.setFilter(kOpenFilter);
    open.setInitialDir(dir.path());
    QMap<QString, QString> types;
    whenModal(this, [&](QWidget *dialog) {
        const auto reject = qScopeGuard([dialog] { static_cast<QDialog *>(dialog)->reject(); });
        auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(view);
        const auto read = [&] {
            types.clear();
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                types.insert(view->model()->index(r, 0, root).data().toString(),
                             view->model()->index(r, 2, root).data().toString());
            return types.size() == 5 && !types.values().contains(QString());
        };
        // Every file, not only those the first filter lists.
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        files->selectNameFilter(files->nameFilters().constLast());
        (void)QTest::qWaitFor(read);
    });
    QVERIFY(!open.execute());
    QCOMPARE(types.value(u"Player_01.sav"_s), u"Player Profile File"_s);
    QCOMPARE(types.value(u"PLAYER_02.SAV"_s), u"Player Profile File"_s);
    QCOMPARE(types.value(u"Player_01.bak"_s), u"Player Profile Backup File"_s);
    QVERIFY2(!types.value(u"notes.txt"_s).contains(u"Player"_s),
             qPrintable(types.value(u"notes.txt"_s)));
    QCOMPARE(types.value(u"PlayerProfiles.sav"_s),
             QFileIconProvider().type(QFileInfo(dir.filePath(u"PlayerProfiles.sav"_s))));
}

// Beside Qt's own places, the folders given that exist, each once; they stay out of the
// places Qt keeps for the user's other Qt programs.
void TestFileDialog::sidebarOffersTheGivenFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString profiles = dir.filePath(u"PlayerProfiles"_s);
    const QString prefix = dir.filePath(u".wine/drive_c"_s);
    QVERIFY(QDir().mkpath(profiles));
    QVERIFY(QDir().mkpath(prefix));
    const auto qtPlaces = [] {
        QFileDialog plain;
        plain.setOption(QFileDialog::DontUseNativeDialog);
        return plain.sidebarUrls();
    };
    const QList<QUrl> before = qtPlaces();
    QVERIFY(!before.isEmpty());

    OpenDialog open;
    open.setSidebarFolders(
        {profiles, dir.filePath(u"missing"_s), prefix, QDir::homePath(), profiles + u"/"_s});
    QList<QUrl> offered;
    open.setExecutor([&](QFileDialog &dialog) {
        offered = dialog.sidebarUrls();
        return false;
    });
    QVERIFY(!open.execute());
    QCOMPARE(offered,
             before + (QList<QUrl>{QUrl::fromLocalFile(profiles), QUrl::fromLocalFile(prefix)}));
    QCOMPARE(qtPlaces(), before);
}

// Qt's dialog writes its history and last folder into the settings of all Qt programs when it
// is destroyed; after ours, they are as they were: none where there were none, another
// program's untouched.
void TestFileDialog::qtSettingsStayAsTheyWere_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::newRow("none") << QVariantMap();
    QTest::newRow("another program's")
        << QVariantMap{{u"FileDialog/lastVisited"_s, u"file:///elsewhere"_s},
                       {u"FileDialog/viewMode"_s, u"Detail"_s},
                       {u"Other/key"_s, u"7"_s}};
}

void TestFileDialog::qtSettingsStayAsTheyWere()
{
    QFETCH(QVariantMap, before);
    // Qt's settings of all programs: a file here (redirected into the test's folder), the
    // registry on Windows.
#ifdef Q_OS_WIN
    const auto storeExists = [] {
        return QSettings(u"HKEY_CURRENT_USER\\Software"_s, QSettings::NativeFormat)
            .childGroups()
            .contains(u"QtProject"_s, Qt::CaseInsensitive);
    };
    QSettings(u"HKEY_CURRENT_USER\\Software"_s, QSettings::NativeFormat).remove(u"QtProject"_s);
#else
    const QString store = QSettings(QSettings::UserScope, u"QtProject"_s).fileName();
    const auto storeExists = [&store] { return QFileInfo::exists(store); };
    QFile::remove(store);
#endif
    QVERIFY(!storeExists());
    if (!before.isEmpty()) {
        QSettings settings(QSettings::UserScope, u"QtProject"_s);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    for (const bool accept : {false, true}) {
        OpenDialog open;
        open.setInitialDir(dir.path());
        open.setExecutor([&](QFileDialog &dialog) {
            dialog.setDirectory(dir.filePath(u"sub"_s)); // history and last folder
            return accept;
        });
        (void)open.execute();
    }
    QCOMPARE(storeExists(), !before.isEmpty());
    QSettings settings(QSettings::UserScope, u"QtProject"_s);
    QVariantMap after;
    for (const QString &key : settings.allKeys())
        after.insert(key, settings.value(key));
    QCOMPARE(after, before);
}

// Save As beside a file: the dialog starts in its folder with its name filled in, and
// accepting it asks before replacing the file.
void TestFileDialog::saveStartsWithTheGivenName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    touch(dir.filePath(u"Player_01.sav"_s));
    touch(dir.filePath(u"Player_02.sav"_s));
    SaveDialog save;
    save.setOptions(FileDialog::OverwritePrompt);
    save.setFilter(u"Player Profile File (*.SAV)|*.SAV|"_s);
    save.setDefaultExt(u"sav"_s);
    save.setInitialDir(dir.path());
    save.setInitialName(u"Player_02.sav"_s);
    QString shown, folder;
    int questions = 0;
    whenModal(this, [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(edit);
        shown = edit->text();
        folder = dialog->directory().absolutePath();
        if (shown.isEmpty()) {
            dialog->reject();
            return;
        }
        whenModal(this, [&](QWidget *box) {
            ++questions;
            static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
        });
        // Return in the name field, as typed there (the key goes to the field itself: on a
        // busy machine Wine took longer than a test waits to make the dialog active).
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const bool saved = save.execute();
    QCOMPARE(shown, u"Player_02.sav"_s);
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QVERIFY(saved);
    QCOMPARE(questions, 1);
    QCOMPARE(save.fileName(), QDir::toNativeSeparators(dir.filePath(u"Player_02.sav"_s)));
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
