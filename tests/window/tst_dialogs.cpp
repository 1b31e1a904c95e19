// The window's open and save dialogs: where they start and which places they offer.

#include "WindowFixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

struct Seen
{
    QString folder;
    QString name; // as the name field shows it
    QList<QUrl> places;
};

// An executor that notes how the dialog starts and cancels it.
toolkit::FileDialog::Executor note(Seen &seen)
{
    return [&seen](QFileDialog &dialog) {
        seen.folder = QDir::toNativeSeparators(dialog.directory().absolutePath());
        if (auto *edit = dialog.findChild<QLineEdit *>(u"fileNameEdit"_s))
            seen.name = edit->text();
        seen.places = dialog.sidebarUrls();
        return false;
    };
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void saveAsStartsBesideTheShownProfile_data();
    void saveAsStartsBesideTheShownProfile();
    void sidebarOffersWhereProfilesLive_data();
    void sidebarOffersWhereProfilesLive();
};

void TestDialogs::saveAsStartsBesideTheShownProfile_data()
{
    QTest::addColumn<bool>("openedElsewhere");
    QTest::addColumn<QString>("name");
    QTest::newRow("the second of the start-up folder") << false << u"Player_02.sav"_s;
    QTest::newRow("one opened from another folder") << true << u"Pilot_7.sav"_s;
}

void TestDialogs::saveAsStartsBesideTheShownProfile()
{
    QFETCH(bool, openedElsewhere);
    QFETCH(QString, name);
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, {});
    f.addProfile(u"Player_02.sav"_s, {});
    const QString other = QDir::toNativeSeparators(f.dir.filePath(u"elsewhere"_s));
    QVERIFY(QDir().mkpath(other));
    fixture::writeFile(other + u"/Pilot_7.sav"_s, fixture::profileBytes({}, "Other"));
    TFrmMain &w = f.showEditor();
    if (openedElsewhere)
        f.openFiles({(other + u"/Pilot_7.sav"_s).toStdString()});
    else
        QTest::mouseClick(w.SpdBtnNameR, Qt::LeftButton);

    Seen saving, opening;
    w.SaveDlg->setExecutor(note(saving));
    w.OpenDlg->setExecutor(note(opening));
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnOpen, Qt::LeftButton);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(saving.folder, openedElsewhere ? other : f.folder());
    QCOMPARE(saving.name, name);
    // Open keeps starting in the folder found at start-up, with no name.
    QCOMPARE(opening.folder, f.folder());
    QCOMPARE(opening.name, QString());
}

void TestDialogs::sidebarOffersWhereProfilesLive_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save as") << true;
}

// The profile folder found at start-up, the Proton prefixes of Steam's library and Wine's drive,
// in a home folder of the test's own.
void TestDialogs::sidebarOffersWhereProfilesLive()
{
    QFETCH(bool, save);
    fixture::Window f;
    const QString compatdata = f.dir.filePath(u".local/share/Steam/steamapps/compatdata"_s);
    const QString drive = f.dir.filePath(u".wine/drive_c"_s);
    QVERIFY(QDir().mkpath(compatdata));
    QVERIFY(QDir().mkpath(drive));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(f.dir.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    f.addProfile(u"Player_01.sav"_s, {});
    TFrmMain &w = f.showEditor();

    Seen seen;
    (save ? static_cast<toolkit::FileDialog *>(w.SaveDlg) : w.OpenDlg)->setExecutor(note(seen));
    QTest::mouseClick(save ? w.BitBtnSaveAs : w.BitBtnOpen, Qt::LeftButton);
    const auto offered = [&seen](const QString &folder) {
        return seen.places.contains(QUrl::fromLocalFile(QDir::fromNativeSeparators(folder)));
    };
    QVERIFY(offered(f.folder()));
#ifndef Q_OS_WIN // where the home folder follows HOME; there is no Wine or Proton on Windows
    QVERIFY(offered(compatdata));
    QVERIFY(offered(drive));
#endif
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
