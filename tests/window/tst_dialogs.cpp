// The window's open and save dialogs: where they start and which places they offer.

#include "WindowFixture.h"

#ifndef Q_OS_WIN
#include "LauncherHomes.h"
#endif

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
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
    QStringList names; // of the places, as the sidebar shows them
};

// An executor that notes how the dialog starts and cancels it.
toolkit::FileDialog::Executor note(Seen &seen)
{
    return [&seen](QFileDialog &dialog) {
        seen.folder = QDir::toNativeSeparators(dialog.directory().absolutePath());
        if (auto *edit = dialog.findChild<QLineEdit *>(u"fileNameEdit"_s))
            seen.name = edit->text();
        seen.places = dialog.sidebarUrls();
        // As a user sees them: also after the file system model has learnt more of each place
        // (its icon, its time), which has the sidebar take the place's own name again.
        if (auto *files = dialog.findChild<QFileSystemModel *>()) {
            for (const QUrl &place : seen.places) {
                const QModelIndex index = files->index(place.toLocalFile());
                emit files->dataChanged(index, index);
            }
        }
        if (auto *sidebar = dialog.findChild<QAbstractItemView *>(u"sidebar"_s)) {
            for (int row = 0; row < sidebar->model()->rowCount(); ++row)
                seen.names << sidebar->model()->index(row, 0).data().toString();
        }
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
    void openStartsWhereTheProfilesMostLikelyAre_data();
    void openStartsWhereTheProfilesMostLikelyAre();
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
    WindowProbe &w = f.showEditor();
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
    WindowProbe &w = f.showEditor();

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

void TestDialogs::openStartsWhereTheProfilesMostLikelyAre_data()
{
    QTest::addColumn<QString>("home");      // what it holds
    QTest::addColumn<QString>("start");     // where Open starts, in the home folder; "~": itself
    QTest::addColumn<QStringList>("named"); // places of the sidebar with names of ours
    QTest::newRow("nothing: the home folder") << u"empty"_s << u"~"_s << QStringList{};
#ifndef Q_OS_WIN
    QTest::newRow("prefixes without the game: the first one's drive")
        << u"prefixes"_s << u"Games/Heroic/Prefixes/Anno 1602/drive_c"_s
        << QStringList{u"Heroic: Anno 1602"_s, u"Heroic: Halvorn"_s, u"Lutris: anno-1602"_s};
    QTest::newRow("the game without a profile folder: its prefix's drive")
        << u"no profiles"_s << u"Games/Heroic/Prefixes/Halvorn/drive_c"_s
        << QStringList{u"Heroic: Anno 1602"_s, u"Heroic: Halvorn"_s, u"Lutris: anno-1602"_s};
#endif
}

// With no profile found, Open starts where the player most likely finds them, and its sidebar
// offers every prefix found, named by launcher.
void TestDialogs::openStartsWhereTheProfilesMostLikelyAre()
{
    QFETCH(QString, home);
    QFETCH(QString, start);
    QFETCH(QStringList, named);
    fixture::Window f;
    const QString folder = f.dir.filePath(u"home"_s);
    QVERIFY(QDir().mkpath(folder));
#ifndef Q_OS_WIN
    if (home != u"empty"_s) {
        using namespace launcherhomes;
        // A Heroic game, a Lutris game, and Halvorn, in Heroic's prefix folder only.
        writeOtherPrefix(folder + u"/Games/Heroic/Prefixes/Anno 1602"_s);
        write(folder + u"/.config/heroic/GamesConfig/1207658924.json"_s,
              heroicGameConfig(u"1207658924"_s, u"~/Games/Heroic/Prefixes/Anno 1602"_s, u"wine"_s));
        writeOtherPrefix(folder + u"/Games/anno-1602"_s);
        write(folder + u"/.local/share/lutris/games/anno-1602-1690000000.yml"_s,
              lutrisGameConfig(u"~/Games/anno-1602"_s, {}));
        const QString game = folder + u"/Games/Heroic/Prefixes/Halvorn"_s;
        writeOtherPrefix(game);
        if (home == u"no profiles"_s) {
            writeGamePrefix(game);
            QVERIFY(QDir(game + u"/drive_c/Games/Halvorn/PlayerProfiles"_s).removeRecursively());
        }
    }
#endif
    f.wineSearch = veltrix::RegistryEnvironment{folder.toStdString(), std::nullopt};
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(folder));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    WindowProbe &w = f.showEditor();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QVERIFY(w.ProfileList->empty());

    Seen seen;
    w.OpenDlg->setExecutor(note(seen));
    QTest::mouseClick(w.BitBtnOpen, Qt::LeftButton);
    // The home folder as the program knows it: HOME, where that is the home folder.
    QCOMPARE(seen.folder,
             QDir::toNativeSeparators(start == u"~"_s ? QDir::homePath() : folder + u'/' + start));
    QStringList ours;
    for (const QString &name : seen.names) {
        if (name.contains(u": "_s))
            ours << name;
    }
    QCOMPARE(ours, named);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
