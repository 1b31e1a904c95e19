#include "toolkit/OpenDialog.h"
#include "toolkit/SaveDialog.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace toolkit;

namespace {

const QString kOpenFilter = QStringLiteral("Player Profile File (*.SAV)|*.SAV|Player Profile "
                                           "Backup File (*.BAK)|*.BAK|All Files (*.*)|*.*");

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Runs `step` on the modal widget that shows next. A modal call blocks the test, so its
// driving is queued before the call; the guard closes whatever is left open after a failure.
// It waits for a modal widget other than the one active now: a step that waits itself (for the
// window system) must not run the next one early.
void whenModal(QObject *context, std::function<void(QWidget *modal)> step)
{
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, before, step] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before)
            return;
        poll->deleteLater();
        poll->stop();
        step(modal);
    });
    poll->start(0);
}

void typeName(QWidget *dialog, const QString &text)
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
    QTest::keyClick(edit, Qt::Key_Return);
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
    void init();
    void cleanup();

    void nameFilters_data();
    void nameFilters();
    void settingsReachTheQtDialog();
    void openSeveralTypedFiles();
    void saveAsksBeforeReplacing();
    void cancelKeepsTheLastChoice();

private:
    QTimer m_guard;
};

void TestFileDialog::init()
{
    m_guard.setSingleShot(true);
    connect(&m_guard, &QTimer::timeout, this, [] {
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    m_guard.start(30000);
}

void TestFileDialog::cleanup()
{
    m_guard.stop();
    m_guard.disconnect();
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

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
