#include "TestFiles.h"
#include "library/Saving.h"

#include "platform/FileErrors.h"
#include "profile/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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

    const SaveResult result = saveProfile(path("Player_01.sav").toStdString(), edited(7));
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
    (void)saveProfile(path("Player_01.sav").toStdString(), edited(3));
    const QByteArray afterFirst = readFile(path("Player_01.sav"));
    (void)saveProfile(path("Player_01.sav").toStdString(), edited(4));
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

    const SaveResult result = saveProfileAs(path("Player_01.sav").toStdString(),
                                            path("Copy.sav").toStdString(), edited(9));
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
                                  ? saveProfileAs(file.toStdString(), file.toStdString(), edited(5))
                                  : saveProfile(file.toStdString(), edited(5));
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
            (void)saveProfileAs(path("Player_01.sav").toStdString(), path("Copy.sav").toStdString(),
                                edited(5));
        else
            (void)saveProfile(path("Player_01.sav").toStdString(), edited(5));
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
            (void)saveProfileAs(file.toStdString(), copy.toStdString(), edited(6));
        else
            (void)saveProfile(file.toStdString(), edited(6));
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
                                  ? saveProfileAs(file.toStdString(), copy.toStdString(), edited(8))
                                  : saveProfile(file.toStdString(), edited(8));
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

QTEST_GUILESS_MAIN(TestSaving)
#include "tst_saving.moc"
