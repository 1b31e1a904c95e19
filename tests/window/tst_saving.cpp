// Save and Save As through the window: what reaches the file, the backup, and what happens when
// the file or the target cannot be written.

#include "WindowFixture.h"

#include <QFileDialog>
#include <QFileInfo>

#include <csignal>
#include <set>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Every kind of field gets values that differ from one another, so a field written to the wrong
// place shows. The edit tests rely on these numbers: rank 4, mission 7, flags 0 and 12 on, flag 9
// off.
veltrix::PlayerProfile sample()
{
    veltrix::PlayerProfile p;
    p.Rank = 4;
    p.HighestMission = 7;
    p.Medals = {1, 2, 3, 0, 3, 2, 1, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 2, 3, 1};
    // Sets 1, 5, 9 and so on up to 33. Passcodes 0 and 34 are therefore off, and a click can
    // switch them on.
    for (std::size_t i = 0; i < p.Passcodes.size(); ++i)
        p.Passcodes[i] = std::uint8_t(i % 4 == 1);
    p.ItemFlags = {1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    return p;
}

// A file whose unshown bits are set, so that a write that clears them shows.
QByteArray sampleBytes()
{
    // 300 bytes are more than the 161 of the record, so a save that cut off or changed the rest of
    // the file would be noticed.
    QByteArray bytes = fixture::profileBytes(sample(), "Vessa Marr", 300);
    // The step through `quint8` keeps a byte above 127 from being widened as a negative number
    // where `char` is signed.
    bytes[89] = char(quint8(bytes[89]) | 0x03);
    bytes[90] = char(quint8(bytes[90]) | 0x10);
    bytes[160] = char(quint8(bytes[160]) | 0xF8);
    return bytes;
}

toolkit::FileDialog::Executor saveTo(const QString &path, int *runs = nullptr)
{
    return [=](QFileDialog &dialog) {
        // Counted before the path is looked at, so cancelled runs count as well. The counter must
        // outlive the executor, which holds its address.
        if (runs)
            ++*runs;
        // An empty path stands for the user pressing Cancel.
        if (path.isEmpty())
            return false;
        dialog.selectFile(path);
        return true;
    };
}

// Takes the column first, then the row. The point is relative to the grid, as
// `QTest::mouseClick()` expects when the grid is the target.
QPoint cellCentre(const toolkit::StringGrid *grid, int c, int r)
{
    return grid->cellRect(c, r).center();
}

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void saveWithNothingToChangeKeepsTheBackup();
    void everyKindOfEditReachesTheFile();
    void twoSavesInARow();
    void saveAsWritesACopyAndKeepsShowingTheOriginal();
    void saveAsOntoTheFileItself();
    void saveAsCancelledChangesNothing();
    void saveAsThroughALink_data();
    void saveAsThroughALink();
    void backupNames_data();
    void backupNames();
    void writeFailuresAreReported_data();
    void writeFailuresAreReported();
    void saveOfABackupFileWritesWithoutOne();
    void saveWithoutABackupSaysSo();

private:
    std::unique_ptr<fixture::Window> f;
    // Full path of the sample file, Player_01.sav in the fixture's folder; set again by `init()`.
    QString profile;
};

void TestSaving::init()
{
    profile = fixture::renewWithProfile(f, sampleBytes());
}

// A Save that changes nothing writes nothing and keeps the backup: so a double click on SAVE
// after an edit leaves the file as it was before the edit in the backup.
void TestSaving::saveWithNothingToChangeKeepsTheBackup()
{
    WindowProbe &w = f->showEditor();
    const QByteArray before = fixture::readFile(profile);
    const QString backup = f->file(u"Player_01.prv"_s);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    // Nothing edited: not a byte changes, the unshown bits included, and no backup is made.
    QCOMPARE(fixture::readFile(profile), before);
    QVERIFY(!QFile::exists(backup));

    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    fixture::doubleClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    QCOMPARE(quint8(fixture::readFile(profile)[49]), 5);
    QCOMPARE(fixture::readFile(backup), before);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(fixture::readFile(backup), before);
}

// One change of every kind, made with the mouse, and every byte of the file checked.
void TestSaving::everyKindOfEditReachesTheFile()
{
    WindowProbe &w = f->showEditor();
    const QByteArray before = fixture::readFile(profile);

    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton); // rank 4 -> 5
    QTest::mouseClick(w.SpdBtnMisnL, Qt::LeftButton); // mission 7 -> 6
    auto *a = w.StrGridAward;
    QTest::mouseClick(a, Qt::LeftButton, {}, cellCentre(a, 3, 0));  // mission 3: 3 -> 0
    QTest::mouseClick(a, Qt::RightButton, {}, cellCentre(a, 4, 3)); // mission 19: 1 -> 0
    QTest::mouseClick(w.BitBtnCredits, Qt::LeftButton);
    auto *c = w.StrGridCode;
    QTest::mouseClick(c, Qt::LeftButton, {}, cellCentre(c, 0, 0)); // passcode 0 on
    QTest::mouseClick(c, Qt::LeftButton, {}, cellCentre(c, 6, 4)); // passcode 34 off->on
    QTest::mouseClick(w.ImgBLaserA, Qt::LeftButton);               // flag 0 off
    QTest::mouseClick(w.ImgIGold, Qt::LeftButton);                 // flag 12 off
    QTest::mouseClick(w.ImgBTie, Qt::LeftButton);                  // flag 9 on
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));

    veltrix::PlayerProfile expected = sample();
    expected.Rank = 5;
    expected.HighestMission = 6;
    expected.Medals[veltrix::medalIndexOfMission(3)] = 0;
    expected.Medals[veltrix::medalIndexOfMission(19)] = 0;
    expected.Passcodes[0] = 1;
    expected.Passcodes[34] = 1;
    expected.ItemFlags[0] = 0;
    expected.ItemFlags[12] = 0;
    expected.ItemFlags[9] = 1;
    QByteArray want = before;
    auto *data = reinterpret_cast<std::uint8_t *>(want.data());
    veltrix::encodeProfile(expected, std::span<std::uint8_t, 161>(data, 161));
    const QByteArray got = fixture::readFile(profile);
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(
            got[i] == want[i],
            qPrintable(
                u"byte %1: %2, expected %3"_s.arg(i).arg(quint8(got[i])).arg(quint8(want[i]))));
    QVERIFY(got != before);
    QCOMPARE(quint8(got[89]) & 0x03, 0x03); // unshown bits carried over
    QCOMPARE(quint8(got[90]) & 0x10, 0x10);
    QCOMPARE(quint8(got[160]) & 0xF8, 0xF8);
    QCOMPARE(fixture::readFile(f->file(u"Player_01.prv"_s)), before);
}

void TestSaving::twoSavesInARow()
{
    WindowProbe &w = f->showEditor();
    const QByteArray loaded = fixture::readFile(profile);
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    const QByteArray first = fixture::readFile(profile);
    QCOMPARE(quint8(first[49]), 5);
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(quint8(fixture::readFile(profile)[49]), 6);
    const QByteArray backup = fixture::readFile(f->file(u"Player_01.prv"_s));
    QCOMPARE(backup, first);
    QVERIFY(backup != loaded);
}

void TestSaving::saveAsWritesACopyAndKeepsShowingTheOriginal()
{
    WindowProbe &w = f->showEditor();
    const QByteArray before = fixture::readFile(profile);
    const QString copy = f->file(u"Player_07.sav"_s);
    w.SaveDlg->setExecutor(saveTo(copy));
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));

    QCOMPARE(fixture::readFile(profile), before);
    QVERIFY(!QFile::exists(f->file(u"Player_01.prv"_s)));
    QByteArray expected = before;
    expected[49] = char(5);
    QCOMPARE(fixture::readFile(copy), expected);
    QCOMPARE(w.ProfileList->size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(w.ProfileList->front()), u"Player_01.sav"_s);

    // A later Save writes the shown file, not the copy.
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(quint8(fixture::readFile(profile)[49]), 6);
    QCOMPARE(quint8(fixture::readFile(copy)[49]), 5);
}

void TestSaving::saveAsOntoTheFileItself()
{
    WindowProbe &w = f->showEditor();
    const QByteArray before = fixture::readFile(profile);
    w.SaveDlg->setExecutor(saveTo(profile));
    QTest::mouseClick(w.SpdBtnMisnR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    QByteArray expected = before;
    expected[50] = char(8);
    QCOMPARE(fixture::readFile(profile), expected);
    QCOMPARE(QDir(f->folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"Player_01.sav"_s});
}

void TestSaving::saveAsCancelledChangesNothing()
{
    WindowProbe &w = f->showEditor();
    int runs = 0;
    w.SaveDlg->setExecutor(saveTo(QString(), &runs));
    QTest::mouseClick(w.ImgBTie, Qt::LeftButton);
    const veltrix::PlayerProfile record = f->playerProfile();
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QVERIFY(f->playerProfile() == record); // not even read back from the controls
    QCOMPARE(fixture::readFile(profile), sampleBytes());
    QCOMPARE(QDir(f->folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"Player_01.sav"_s});
}

void TestSaving::saveAsThroughALink_data()
{
    QTest::addColumn<QString>("leadsTo"); // empty: a private file in another folder
    QTest::addColumn<QString>("because"); // empty: written
    QTest::newRow("to a private file elsewhere") << QString() << QString();
    QTest::newRow("to a device") << u"/dev/null"_s << u"is a device, not a file"_s;
}

// Save As onto a symbolic link writes the file it leads to, which keeps its mode, and the
// link stays a link; a link to anything but a file is refused, and nothing changes.
void TestSaving::saveAsThroughALink()
{
#ifdef _WIN32
    QSKIP("symbolic links as POSIX has them");
#else
    QFETCH(QString, leadsTo);
    QFETCH(QString, because);
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(u"Copy.sav"_s);
    const QByteArray old = sampleBytes(); // a profile: no question before it is replaced
    if (leadsTo.isEmpty()) {
        fixture::writeFile(file, old);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0600), 0);
        leadsTo = file;
    }
    const QString link = f->file(u"Player_07.sav"_s);
    QCOMPARE(::symlink(QFile::encodeName(leadsTo).constData(), QFile::encodeName(link).constData()),
             0);
    WindowProbe &w = f->showEditor();
    const QByteArray before = fixture::readFile(profile);
    w.SaveDlg->setExecutor(saveTo(link));
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);

    if (because.isEmpty()) {
        QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
        QByteArray expected = before;
        expected[49] = char(5);
        QCOMPARE(fixture::readFile(file), expected);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    } else {
        QCOMPARE(f->errors, QStringList{u"Cannot copy "_s + profile + u" to "_s + link + u": "_s +
                                        link + u' ' + because + u"; nothing was saved."_s});
    }
    QCOMPARE(QFileInfo(link).symLinkTarget(), leadsTo);
    QCOMPARE(fixture::readFile(profile), before);
    QCOMPARE(QDir(f->folder())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{u"Player_01.sav"_s, u"Player_07.sav"_s}));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             leadsTo == file ? QStringList{u"Copy.sav"_s} : QStringList());
#endif
}

void TestSaving::backupNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("backup");
    // The part after the last dot of the file name is replaced. The dot in the folder a.b does not
    // count, so Player gets the ending added, and Player_01.sav.old loses just its .old.
    QTest::newRow("profile") << u"x/Player_01.sav"_s << u"x/Player_01.prv"_s;
    QTest::newRow("no extension, dotted folder") << u"a.b/Player"_s << u"a.b/Player.prv"_s;
    QTest::newRow("two dots") << u"x/Player_01.sav.old"_s << u"x/Player_01.sav.prv"_s;
}

void TestSaving::backupNames()
{
    QFETCH(QString, file);
    QFETCH(QString, backup);
    const QString path = f->dir.filePath(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    fixture::writeFile(path, sampleBytes());
    WindowProbe &w = f->showEditorOn({path.toStdString()});
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(u'\n')));
    QCOMPARE(fixture::readFile(f->dir.filePath(backup)), sampleBytes());
    QCOMPARE(quint8(fixture::readFile(path)[49]), 5);
}

void TestSaving::writeFailuresAreReported_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("read-only profile") << u"read-only"_s;
    QTest::newRow("profile deleted since the load") << u"deleted"_s;
    QTest::newRow("profile replaced by a 10-byte file") << u"short"_s;
}

// The message says what went wrong with which file; the window goes on as it was, and the
// file holds all of its old bytes.
void TestSaving::writeFailuresAreReported()
{
    QFETCH(QString, what);
    WindowProbe &w = f->showEditor();
    QByteArray expectedBytes = sampleBytes();
    if (what == u"read-only"_s) {
        QVERIFY(QFile::setPermissions(profile, QFile::ReadOwner | QFile::ReadGroup));
    } else if (what == u"deleted"_s) {
        QVERIFY(QFile::remove(profile));
        expectedBytes.clear();
    } else {
        expectedBytes = QByteArray(10, 'z');
        fixture::writeFile(profile, expectedBytes);
    }
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    w.BitBtnSave->setFocus();
    const QImage shown = fixture::shot(w);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QCOMPARE(f->errors.size(), 1);
    const QString message = f->errors.first();
    QVERIFY2(message.contains(profile), qPrintable(message));
    if (what == u"short"_s)
        QVERIFY2(message.contains(u"is not a player profile: it has 10 bytes"_s),
                 qPrintable(message));
    // No backup is named: there is none.
    else if (what == u"read-only"_s)
        QCOMPARE(message,
                 u"Cannot open file "_s + profile + u": it is read-only. Nothing was saved."_s);
    else
        QCOMPARE(message,
                 u"Cannot open file "_s + profile + u": no such file. Nothing was saved."_s);
    QCOMPARE(fixture::readFile(profile), expectedBytes);
    QCOMPARE(QFile::exists(profile), what != u"deleted"_s);
    QVERIFY(!QFile::exists(f->file(u"Player_01.prv"_s))); // refused before the copy
    QCOMPARE(fixture::shot(w), shown);
    QVERIFY(w.BitBtnSave->isEnabled());
    QCOMPARE(int(f->playerProfile().Rank), 5);
}

// Not a failure: the backup of a ".prv" file is the file itself, so there is none, and the edits
// go in.
void TestSaving::saveOfABackupFileWritesWithoutOne()
{
    const QString prv = f->file(u"Player_01.prv"_s);
    QVERIFY(QFile::rename(profile, prv));
    WindowProbe &w = f->showEditorOn({prv.toStdString()});
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    QVERIFY(f->errors.isEmpty());
    QCOMPARE(quint8(fixture::readFile(prv)[49]), 5);
}

// The disk fills up while the backup is copied: the edits are saved (in place, they need no
// space), and the user learns that there is no fresh backup.
void TestSaving::saveWithoutABackupSaysSo()
{
    const QString backup = f->file(u"Player_01.prv"_s);
    fixture::writeFile(backup, QByteArray(250, 'b'));
    WindowProbe &w = f->showEditor();
    QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
#ifdef _WIN32
    // Windows has no file size limit to run into: the backup is held open by another program.
    const HANDLE held =
        ::CreateFileW(QDir::toNativeSeparators(backup).toStdWString().c_str(), GENERIC_READ, 0,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    ::CloseHandle(held);
#else
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 200;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
#endif

    QCOMPARE(f->errors.size(), 1);
    QVERIFY2(f->errors.first().startsWith(u"The changes were saved in "_s + profile +
                                          u", but no backup was made. Cannot copy "_s),
             qPrintable(f->errors.first()));
#ifndef _WIN32
    QVERIFY(f->errors.first().contains(u"File too large"_s));
#endif
    QCOMPARE(quint8(fixture::readFile(profile)[49]), 5);
    QCOMPARE(fixture::readFile(backup), QByteArray(250, 'b'));

    // Save As of a copy that cannot be made writes nothing at all.
    const QString copy = f->file(u"Player_09.sav"_s);
    fixture::writeFile(copy, QByteArray(300, 'c'));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner));
    w.SaveDlg->setExecutor(saveTo(copy));
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QCOMPARE(f->errors.size(), 2);
    QVERIFY2(f->errors.last().endsWith(u"is read-only; nothing was saved."_s),
             qPrintable(f->errors.last()));
    QCOMPARE(fixture::readFile(copy), QByteArray(300, 'c'));
}

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
