// Save and Save As on the files: the backup, the copy, failures reported with nothing lost, and
// the user's edits merged into what another program wrote meanwhile.

#include "TestFiles.h"
#include "Unprivileged.h"
#include "library/Saving.h"

#include "platform/FileErrors.h"
#include "platform/FileFaults.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

using namespace testfiles;

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

PlayerProfile edited(std::uint8_t rank)
{
    PlayerProfile p;
    p.Rank = rank;
    p.HighestMission = 12;
    p.Medals.fill(2);
    p.Passcodes[3] = 1;
    p.ItemFlags[0] = 1;
    return p;
}

// The record of a profile as the editor loaded it, before the edits.
PlayerProfile loadedFrom(const QString &file)
{
    PlayerProfile p;
    if (QFile::exists(file))
        ReadProfile(file.toStdString(), p);
    return p;
}

// The Save of the file `file`, loaded as `loaded` (the record alone), with `edited` shown.
SaveRequest editsOf(const QString &file, const PlayerProfile &loaded, const PlayerProfile &edited)
{
    SaveRequest request;
    request.path = file.toStdString();
    request.loaded.profile = loaded;
    request.edited = edited;
    request.fields = changedFields(loaded, edited);
    return request;
}

// `bytes` with fields changed as another program (the game) would write them.
QByteArray changed(QByteArray bytes, const std::function<void(PlayerProfile &)> &change)
{
    auto *data = reinterpret_cast<std::uint8_t *>(bytes.data());
    const std::span<std::uint8_t, layout::kMinimumSize> head(data, layout::kMinimumSize);
    PlayerProfile p;
    decodeProfile(head, p);
    change(p);
    encodeProfile(p, head);
    return bytes;
}

QByteArray withName(QByteArray bytes, const QByteArray &name)
{
    bytes.replace(4, 19, name.leftJustified(19, '\0', true));
    return bytes;
}

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void saveKeepsTheFileBeforeTheWriteAsBackup();
    void twoSavesInARow();
    void saveAsCopiesThenWrites_data();
    void saveAsCopiesThenWrites();
    void copyOntoItselfIsRefusedAndTheWriteGoesAhead_data();
    void copyOntoItselfIsRefusedAndTheWriteGoesAhead();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void fileNoLongerAProfileKeepsTheBackup_data();
    void fileNoLongerAProfileKeepsTheBackup();
    void longestNamesSave_data();
    void longestNamesSave();
    void saveMergesWhatAnotherProgramWrote_data();
    void saveMergesWhatAnotherProgramWrote();
    void writtenMeanwhileIsMergedAgain();
    void unwritableProfileKeepsTheBackup();

private:
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    // The bytes `file` gets from writing `profile` into `before`, made apart from the code
    // under test: a plain copy, then the profile writer.
    QByteArray expectedAfter(const QByteArray &before, const PlayerProfile &profile);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSaving::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QByteArray TestSaving::expectedAfter(const QByteArray &before, const PlayerProfile &profile)
{
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("expected.sav"));
    writeFile(file, before);
    WriteProfile(file.toStdString(), profile);
    return readFile(file);
}

void TestSaving::saveKeepsTheFileBeforeTheWriteAsBackup()
{
    const QByteArray before = patternBytes(161, 1);
    writeFile(path("Player_01.sav"), before);
    writeFile(path("Player_01.prv"), patternBytes(500, 9)); // an older backup is replaced

    const SaveResult result = saveProfile(path("Player_01.sav").toStdString(),
                                          loadedFrom(path("Player_01.sav")), edited(7));
    QVERIFY2(result.copy.copied, result.copy.reason.c_str());
    QCOMPARE(QString::fromStdString(result.copyTarget), path("Player_01.prv"));
    QCOMPARE(readFile(path("Player_01.prv")), before);
    const QByteArray after = readFile(path("Player_01.sav"));
    QCOMPARE(after, expectedAfter(before, edited(7)));
    QCOMPARE(int(after[49]), 7);
    QCOMPARE(entries(m_dir->path()),
             (QStringList{QStringLiteral("Player_01.prv"), QStringLiteral("Player_01.sav")}));
}

void TestSaving::twoSavesInARow()
{
    const QByteArray before = patternBytes(161, 1);
    writeFile(path("Player_01.sav"), before);
    (void)saveProfile(path("Player_01.sav").toStdString(), loadedFrom(path("Player_01.sav")),
                      edited(3));
    const QByteArray afterFirst = readFile(path("Player_01.sav"));
    (void)saveProfile(path("Player_01.sav").toStdString(), loadedFrom(path("Player_01.sav")),
                      edited(4));
    QCOMPARE(readFile(path("Player_01.prv")), afterFirst);
    QCOMPARE(readFile(path("Player_01.sav")), expectedAfter(afterFirst, edited(4)));
}

void TestSaving::saveAsCopiesThenWrites_data()
{
    QTest::addColumn<int>("targetSize"); // -1: a new name
    QTest::newRow("new name") << -1;
    QTest::newRow("over a longer file") << 4000;
    QTest::newRow("over a file too short to be a profile") << 10;
}

void TestSaving::saveAsCopiesThenWrites()
{
    QFETCH(int, targetSize);
    const QByteArray before = patternBytes(200, 1);
    writeFile(path("Player_01.sav"), before);
    if (targetSize >= 0)
        writeFile(path("Copy.sav"), patternBytes(targetSize, 5));

    const SaveResult result = saveEditsAs(
        {.from = editsOf(path("Player_01.sav"), loadedFrom(path("Player_01.sav")), edited(9)),
         .target = path("Copy.sav").toStdString()});
    QVERIFY2(result.copy.copied, result.copy.reason.c_str());
    QCOMPARE(QString::fromStdString(result.copyTarget), path("Copy.sav"));
    QCOMPARE(readFile(path("Copy.sav")), expectedAfter(before, edited(9)));
    QCOMPARE(readFile(path("Player_01.sav")), before);
    QCOMPARE(entries(m_dir->path()),
             (QStringList{QStringLiteral("Copy.sav"), QStringLiteral("Player_01.sav")}));
}

void TestSaving::copyOntoItselfIsRefusedAndTheWriteGoesAhead_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("name");
    QTest::newRow("Save As onto the file itself") << true << QStringLiteral("Player_01.sav");
    QTest::newRow("Save of a backup file") << false << QStringLiteral("Player_01.prv");
}

// The copy would destroy the file it copies; refused, it changes nothing, and the edits are
// written without a backup.
void TestSaving::copyOntoItselfIsRefusedAndTheWriteGoesAhead()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, name);
    const QString file = m_dir->filePath(name);
    const QByteArray before = patternBytes(161, 1);
    writeFile(file, before);

    const SaveResult result = saveAs
                                  ? saveEditsAs({.from = editsOf(file, loadedFrom(file), edited(5)),
                                                 .target = file.toStdString()})
                                  : saveProfile(file.toStdString(), loadedFrom(file), edited(5));
    QVERIFY(!result.copy.copied);
    QVERIFY2(QString::fromStdString(result.copy.reason).contains(QStringLiteral("same file")),
             result.copy.reason.c_str());
    QCOMPARE(QString::fromStdString(result.copyTarget), file);
    QCOMPARE(readFile(file), expectedAfter(before, edited(5)));
    QCOMPARE(entries(m_dir->path()), QStringList{name});
}

void TestSaving::failedWriteIsReported_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("Save of a file that is gone") << false;
    QTest::newRow("Save As onto a read-only file") << true;
}

// The write's error reaches the caller; no file is created or changed on the way.
void TestSaving::failedWriteIsReported()
{
    QFETCH(bool, saveAs);
    const QByteArray before = patternBytes(161, 1);
    const QByteArray target = patternBytes(161, 2);
    if (saveAs) {
        writeFile(path("Player_01.sav"), before);
        writeFile(path("Copy.sav"), target);
        QVERIFY(QFile::setPermissions(path("Copy.sav"), QFile::ReadOwner));
    }
    const QStringList files = entries(m_dir->path());
    try {
        if (saveAs)
            (void)saveEditsAs({.from = editsOf(path("Player_01.sav"),
                                               loadedFrom(path("Player_01.sav")), edited(5)),
                               .target = path("Copy.sav").toStdString()});
        else
            (void)saveProfile(path("Player_01.sav").toStdString(),
                              loadedFrom(path("Player_01.sav")), edited(5));
        QFAIL("no error raised");
    } catch (const FileOpenError &e) {
        QVERIFY(!saveAs);
        QCOMPARE(QString::fromStdString(e.path()), path("Player_01.sav"));
    } catch (const SaveCopyError &e) {
        // The edits must not go into what the target held before: nothing is written.
        QVERIFY(saveAs);
        QCOMPARE(QString::fromUtf8(e.what()),
                 u"Cannot copy "_s + path("Player_01.sav") + u" to "_s + path("Copy.sav") +
                     u": "_s + path("Copy.sav") + u" is read-only; nothing was saved."_s);
    }
    QCOMPARE(entries(m_dir->path()), files);
    if (saveAs) {
        QCOMPARE(readFile(path("Player_01.sav")), before);
        QCOMPARE(readFile(path("Copy.sav")), target);
    }
}

void TestSaving::fileNoLongerAProfileKeepsTheBackup_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    for (const bool saveAs : {false, true}) {
        const char *how = saveAs ? "Save As" : "Save";
        QTest::addRow("%s: truncated to 100 bytes", how)
            << saveAs << u"100"_s << u"is not a player profile: it has 100 bytes"_s;
        QTest::addRow("%s: truncated to 0 bytes", how)
            << saveAs << u"0"_s << u"is not a player profile: it has 0 bytes"_s;
        QTest::addRow("%s: one byte short", how)
            << saveAs << u"160"_s << u"is not a player profile: it has 160 bytes"_s;
        QTest::addRow("%s: replaced by a FIFO", how)
            << saveAs << u"fifo"_s << u"it is a named pipe (FIFO), not a file"_s;
        QTest::addRow("%s: replaced by a folder", how)
            << saveAs << u"folder"_s << u"it is a folder"_s;
    }
}

// The file changed since it was loaded and is no profile any more: the copy would put it in
// the place of the last good backup (or of the chosen file), so nothing is copied or written.
void TestSaving::fileNoLongerAProfileKeepsTheBackup()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, change);
    QFETCH(QString, message);
    const QString file = path("Player_01.sav");
    const QString copy = saveAs ? path("Copy.sav") : path("Player_01.prv");
    const QByteArray good = patternBytes(161, 3);
    writeFile(copy, good);
    const QByteArray loaded = patternBytes(161, 1);
    writeFile(file, loaded);
    const PlayerProfile loadedRecord = loadedFrom(file);
    QByteArray holds; // what the file holds after the change; null: not a file
    if (change == u"fifo"_s) {
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    } else if (change == u"folder"_s) {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
    } else {
        holds = loaded.left(change.toInt());
        writeFile(file, holds);
    }
    const QStringList before = entries(m_dir->path());

    ::alarm(20); // a blocked open ends the test as a failure instead of hanging it
    QString what;
    try {
        if (saveAs)
            (void)saveEditsAs(
                {.from = editsOf(file, loadedRecord, edited(6)), .target = copy.toStdString()});
        else
            (void)saveProfile(file.toStdString(), loadedRecord, edited(6));
    } catch (const std::exception &e) {
        what = QString::fromStdString(e.what());
    }
    ::alarm(0);
    QVERIFY2(what.contains(file) && what.contains(message), qPrintable(what));
    QVERIFY2(what.endsWith(saveAs ? u". Nothing was saved."_s
                                  : u". Nothing was saved, and the backup "_s + copy +
                                        u" was left as it was."_s),
             qPrintable(what));
    QCOMPARE(readFile(copy), good);
    if (!holds.isNull())
        QCOMPARE(readFile(file), holds);
    QCOMPARE(entries(m_dir->path()), before);
}

void TestSaving::longestNamesSave_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("Save with its backup") << false;
    QTest::newRow("Save As under the name") << true;
}

// A name may have 255 bytes: a 254-character profile name and its backup's name both fit,
// and so must whatever the copy makes on its way.
void TestSaving::longestNamesSave()
{
    QFETCH(bool, saveAs);
    const QString stem = QString(250, u'P');
    const QString file = m_dir->filePath(saveAs ? u"Player_01.sav"_s : stem + u".sav"_s);
    const QString copy = m_dir->filePath(stem + (saveAs ? u".sav"_s : u".prv"_s));
    QCOMPARE(QFileInfo(copy).fileName().size(), 254);
    const QByteArray before = patternBytes(161, 1);
    writeFile(file, before);

    const SaveResult result = saveAs
                                  ? saveEditsAs({.from = editsOf(file, loadedFrom(file), edited(8)),
                                                 .target = copy.toStdString()})
                                  : saveProfile(file.toStdString(), loadedFrom(file), edited(8));
    QVERIFY2(result.copy.copied, result.copy.reason.c_str());
    QCOMPARE(QString::fromStdString(result.copyTarget), copy);
    if (saveAs) {
        QCOMPARE(readFile(copy), expectedAfter(before, edited(8)));
        QCOMPARE(readFile(file), before);
    } else {
        QCOMPARE(readFile(copy), before);
        QCOMPARE(readFile(file), expectedAfter(before, edited(8)));
    }
    QCOMPARE(entries(m_dir->path()).size(), 2);
}

void TestSaving::saveMergesWhatAnotherProgramWrote_data()
{
    QTest::addColumn<bool>("userEdits");  // the user changed a medal and the rank
    QTest::addColumn<bool>("gameWrites"); // the game flew a mission meanwhile
    QTest::addColumn<bool>("otherPilot"); // the game put another pilot into the slot
    QTest::addColumn<bool>("written");
    QTest::newRow("edits, file unchanged") << true << false << false << true;
    QTest::newRow("edits, the game wrote meanwhile") << true << true << false << true;
    QTest::newRow("no edits, file unchanged") << false << false << false << false;
    QTest::newRow("no edits, the game wrote meanwhile") << false << true << false << false;
    QTest::newRow("edits, another pilot in the slot") << true << true << true << false;
}

// The user's edits go onto the file as it is now; what the game wrote meanwhile stays, and
// where both changed a field, the user's value wins. A save that would change nothing writes
// nothing and keeps the backup; a file that holds another pilot is not written.
void TestSaving::saveMergesWhatAnotherProgramWrote()
{
    QFETCH(bool, userEdits);
    QFETCH(bool, gameWrites);
    QFETCH(bool, otherPilot);
    QFETCH(bool, written);
    const QString file = path("Player_01.sav");
    const QString backup = path("Player_01.prv");
    const QByteArray atLoad = withName(patternBytes(300, 4), "Nova Calder");
    writeFile(file, atLoad);
    const QByteArray oldBackup = patternBytes(200, 8);
    writeFile(backup, oldBackup);
    const PlayerProfile loaded = loadedFrom(file);

    PlayerProfile edited = loaded;
    if (userEdits) {
        edited.Rank = 12;
        edited.Medals[medalIndexOfMission(3)] = 1;
    }
    QByteArray byGame = atLoad;
    if (gameWrites) {
        byGame = changed(atLoad, [](PlayerProfile &p) {
            p.Rank = 9;
            p.Passcodes.fill(1);
            p.Medals[medalIndexOfMission(0)] = 3;
        });
        // Past the editor's bytes too, as the game's own statistics would be.
        byGame[250] = char(~byGame[250]);
        if (otherPilot)
            byGame = withName(byGame, "Tamsin Vey");
        writeFile(file, byGame);
    }

    SaveResult result;
    QString refused;
    try {
        result = saveProfile(file.toStdString(), loaded, edited);
    } catch (const OtherPilotError &e) {
        refused = QString::fromStdString(e.what());
    }
    if (otherPilot) {
        QCOMPARE(refused, file +
                              u" now holds another pilot, \"Tamsin Vey\", not \"Nova Calder\". "
                              u"Nothing was saved, and the backup "_s +
                              backup + u" was left as it was."_s);
        QCOMPARE(readFile(file), byGame);
        QCOMPARE(readFile(backup), oldBackup);
        return;
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QCOMPARE(result.written, written);
    if (!written) {
        QCOMPARE(readFile(file), byGame);
        QCOMPARE(readFile(backup), oldBackup); // still the file before the last change
        return;
    }
    const QByteArray after = readFile(file);
    QCOMPARE(readFile(backup), byGame);
    PlayerProfile now;
    ReadProfile(file.toStdString(), now);
    QCOMPARE(int(now.Rank), 12); // both changed it: the user's value
    QCOMPARE(int(now.Medals[medalIndexOfMission(3)]), 1);
    if (gameWrites) {
        QCOMPARE(int(now.Medals[medalIndexOfMission(0)]), 3);
        QVERIFY(std::all_of(now.Passcodes.begin(), now.Passcodes.end(), [](auto c) { return c; }));
        QCOMPARE(result.overruled.size(), std::size_t(1));
        QCOMPARE(result.theirs.size(),
                 std::size_t(1 + std::count(loaded.Passcodes.begin(), loaded.Passcodes.end(), 0)));
    }
    // Every byte outside the changed fields is the file's byte as it was just before.
    QCOMPARE(after.mid(161), byGame.mid(161));
    QCOMPARE(after.left(49), byGame.left(49));
    QCOMPARE(result.saved, now);
}

// The game writes the file between the reading and the write (it takes no lock): the save sees
// it just before the write, and merges again.
void TestSaving::writtenMeanwhileIsMergedAgain()
{
    const QString file = path("Player_01.sav");
    const QByteArray atLoad = patternBytes(200, 2);
    writeFile(file, atLoad);
    const PlayerProfile loaded = loadedFrom(file);
    PlayerProfile edited = loaded;
    edited.ItemFlags[8] = !loaded.ItemFlags[8];
    const QByteArray byGame = changed(atLoad, [](PlayerProfile &p) { p.HighestMission = 15; });

    int reads = 0;
    setFileFaultHook([&](FileOperation op, const std::string &at, std::size_t) {
        // The second reading of the file is the one just before the write.
        if (op == FileOperation::Read && at == file.toStdString() && ++reads == 2)
            writeFile(file, byGame);
        return FileFault{};
    });
    const SaveResult result = saveProfile(file.toStdString(), loaded, edited);
    setFileFaultHook({});
    QVERIFY(result.written);
    PlayerProfile now;
    ReadProfile(file.toStdString(), now);
    QCOMPARE(int(now.HighestMission), 15);
    QCOMPARE(now.ItemFlags[8], edited.ItemFlags[8]);
    QCOMPARE(readFile(path("Player_01.prv")), byGame); // the file just before the write
    QVERIFY(reads >= 4);
}

// A profile that the user may not write (read-only, as the game's installer may leave it):
// Save refuses before the copy, so the backup still holds the file before the last change.
void TestSaving::unwritableProfileKeepsTheBackup()
{
    const Unprivileged user;
    if (!user.available())
        QSKIP(qPrintable(user.why));
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);
    const QString file = path("Player_01.sav");
    const QString backup = path("Player_01.prv");
    const QByteArray bytes = patternBytes(161, 1);
    const QByteArray oldBackup = patternBytes(161, 6);
    writeFile(file, bytes);
    writeFile(backup, oldBackup);
    for (const QString &f : {file, backup})
        user.own(f);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const PlayerProfile loaded = loadedFrom(file);
    const auto answer = user.run([&] {
        try {
            (void)saveProfile(file.toStdString(), loaded, edited(3));
            return std::string("saved");
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
    });
    QVERIFY2(answer, "the child running as another user failed");
    QCOMPARE(QString::fromStdString(*answer),
             u"Cannot open file "_s + file +
                 u": permission denied. Nothing was saved, and the "_s
                 u"backup "_s +
                 backup + u" was left as it was."_s);
    QCOMPARE(readFile(backup), oldBackup);
    QCOMPARE(readFile(file), bytes);
}

QTEST_GUILESS_MAIN(TestSaving)
#include "tst_saving.moc"
