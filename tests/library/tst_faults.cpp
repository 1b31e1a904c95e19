// Saving while the disk fails: whatever goes wrong, a profile holds all of its old bytes or
// all of its new ones, and the error says what happened.

#include "TestFiles.h"
#include "library/Saving.h"
#include "platform/FileErrors.h"
#include "platform/FileFaults.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

using namespace testfiles;

// A pilot that differs from patternBytes() in every editable byte.
// The record as the editor loaded it from patternBytes().
PlayerProfile loaded()
{
    PlayerProfile p;
    const QByteArray bytes = patternBytes(300);
    decodeProfile(
        std::span<const std::uint8_t, layout::kMinimumSize>(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), layout::kMinimumSize),
        p);
    return p;
}

PlayerProfile edited()
{
    PlayerProfile p;
    p.Rank = 201;
    p.HighestMission = 202;
    p.Medals.fill(2);
    p.Passcodes.fill(1);
    p.ItemFlags.fill(1);
    return p;
}

// Removes the hook whatever happens in a test.
struct Faults
{
    explicit Faults(FileFaultHook hook) { setFileFaultHook(std::move(hook)); }
    ~Faults() { setFileFaultHook({}); }
    Faults(const Faults &) = delete;
    Faults &operator=(const Faults &) = delete;
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writeFailingPartWayLeavesTheOldBytes_data();
    void writeFailingPartWayLeavesTheOldBytes();
    void writeAndRestoreFailingNamesTheBackup();
    void failingCloseIsReported();
    void failingFlushIsReported();
    void failingReadLeavesTheRecord();
    void fullDiskDuringTheBackupCopy();

private:
    QString profile() const { return m_dir->filePath(u"Player_01.sav"_s); }
    // What the save of the edits over the profile says when it fails; empty when it does not.
    QString saveFailure() const;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_before;
};

void TestFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_before = patternBytes(300);
    writeFile(profile(), m_before);
}

QString TestFaults::saveFailure() const
{
    try {
        (void)saveProfile(profile().toStdString(), loaded(), edited());
    } catch (const FileIoError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The disk takes the first `accepted` bytes of the write and then fails, at every field of the
// written span; putting the old bytes back is allowed to work.
void TestFaults::writeFailingPartWayLeavesTheOldBytes_data()
{
    QTest::addColumn<int>("accepted");
    QTest::newRow("nothing written") << 0;
    QTest::newRow("after the rank") << 1;
    QTest::newRow("after the highest mission") << 2;
    QTest::newRow("inside the medals") << 36;
    QTest::newRow("after the medals") << 39;
    QTest::newRow("after the first item byte") << 41;
    QTest::newRow("after both item bytes") << 42;
    QTest::newRow("inside the passcodes") << 109;
    QTest::newRow("all but the last passcode byte") << 111;
}

void TestFaults::writeFailingPartWayLeavesTheOldBytes()
{
    QFETCH(int, accepted);
    int writes = 0;
    Faults faults([&](FileOperation op, const std::string &, std::size_t) {
        if (op != FileOperation::Write || writes++ > 0)
            return FileFault{};
        return FileFault{EIO, std::size_t(accepted)};
    });
    const QString message = saveFailure();
    QVERIFY2(!message.isEmpty(), "the failed write was not reported");
    QCOMPARE(message, u"Cannot write file "_s + profile() +
                          u": Input/output error. The file was left as it was. Its backup "_s +
                          m_dir->filePath(u"Player_01.prv"_s) +
                          u" holds it as it was before this save."_s);
    QCOMPARE(writes, 2);
    QCOMPARE(readFile(profile()), m_before);
    QCOMPARE(readFile(m_dir->filePath(u"Player_01.prv"_s)), m_before);
}

void TestFaults::writeAndRestoreFailingNamesTheBackup()
{
    Faults faults([&](FileOperation op, const std::string &, std::size_t) {
        return op == FileOperation::Write ? FileFault{ENOSPC, 20} : FileFault{};
    });
    const QString message = saveFailure();
    QVERIFY2(!message.isEmpty(), "the failed write was not reported");
    QVERIFY2(message.contains(u"The file may be damaged. Its backup "_s +
                              m_dir->filePath(u"Player_01.prv"_s)),
             qPrintable(message));
    // What a dead disk leaves cannot be helped; the backup holds every old byte.
    QCOMPARE(readFile(m_dir->filePath(u"Player_01.prv"_s)), m_before);
}

void TestFaults::failingCloseIsReported()
{
    Faults faults([&](FileOperation op, const std::string &path, std::size_t) {
        return op == FileOperation::Close && path == profile().toStdString() ? FileFault{EIO, 0}
                                                                             : FileFault{};
    });
    PlayerProfile p = edited();
    QVERIFY_THROWS_EXCEPTION(FileIoError, WriteProfile(profile().toStdString(), p));
    try {
        WriteProfile(profile().toStdString(), p);
    } catch (const FileIoError &e) {
        QVERIFY2(
            QString::fromUtf8(e.what()).endsWith(u"The changes may not have reached the disk."_s),
            e.what());
    }
    // The one write went in whole before the close: all new bytes.
    setFileFaultHook({});
    PlayerProfile back;
    ReadProfile(profile().toStdString(), back);
    QCOMPARE(int(back.Rank), 201);
    QCOMPARE(back.Medals, p.Medals);
    QCOMPARE(readFile(profile()).mid(161), m_before.mid(161));
}

// Save reports success only once the disk has the bytes: a flush that fails is a failed save.
void TestFaults::failingFlushIsReported()
{
    int flushes = 0;
    Faults faults([&](FileOperation op, const std::string &path, std::size_t) {
        if (op != FileOperation::Sync || path != profile().toStdString())
            return FileFault{};
        ++flushes;
        return FileFault{EIO, 0};
    });
    const QString message = saveFailure();
    QVERIFY2(!message.isEmpty(), "the failed flush was not reported");
    QCOMPARE(message, u"Cannot write file "_s + profile() +
                          u": Input/output error. The changes may not have reached the disk. "_s
                          u"Its backup "_s +
                          m_dir->filePath(u"Player_01.prv"_s) +
                          u" holds it as it was before this save."_s);
    QCOMPARE(flushes, 1);
}

void TestFaults::failingReadLeavesTheRecord()
{
    PlayerProfile p = edited();
    const PlayerProfile before = p;
    Faults faults([&](FileOperation op, const std::string &, std::size_t) {
        return op == FileOperation::Read ? FileFault{EIO, 0} : FileFault{};
    });
    QVERIFY_THROWS_EXCEPTION(FileIoError, ReadProfile(profile().toStdString(), p));
    QVERIFY(p == before);
    // A write reads the file first: it fails before writing anything.
    QVERIFY_THROWS_EXCEPTION(FileIoError, WriteProfile(profile().toStdString(), p));
    setFileFaultHook({});
    QCOMPARE(readFile(profile()), m_before);
}

// The disk fills up while the backup is copied: the old backup stays whole, the save still
// writes the profile in place (it needs no new space), and the result says there is no backup.
void TestFaults::fullDiskDuringTheBackupCopy()
{
    const QString backup = m_dir->filePath(u"Player_01.prv"_s);
    const QByteArray oldBackup = patternBytes(250);
    writeFile(backup, oldBackup);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 200; // the 300-byte profile does not fit; bytes 49 to 160 do
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    SaveResult result;
    bool threw = false;
    try {
        result = saveProfile(profile().toStdString(), loaded(), edited());
    } catch (...) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!threw);
    QVERIFY(!result.copy);
    QVERIFY(!result.copy.sameFile);
    QVERIFY2(QString::fromStdString(result.copy.reason).contains(u"File too large"_s),
             result.copy.reason.c_str());
    QCOMPARE(readFile(backup), oldBackup);
    PlayerProfile back;
    ReadProfile(profile().toStdString(), back);
    QCOMPARE(int(back.Rank), 201);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
