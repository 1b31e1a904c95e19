// Copying a file and writing a file's bytes: the target replaced whole or not at all, refusals
// that touch nothing, a full disk, and a folder that takes no new file.

#include "TestFiles.h"
#include "Unprivileged.h"
#include "platform/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

using namespace testfiles;

// Everything in the folder, hidden entries included: a stray temporary file shows up here.
QStringList entries(const QString &folder)
{
    // The filter must leave out "." and "..", or every expected list would need them. Sorting by
    // name fixes the order, so a result can be compared directly with a literal list or with an
    // earlier snapshot.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives the permission bits with setuid, setgid and sticky, without the file type: 0100640 & 07777
// is 0640. A symbolic link is followed, so the answer is about the file it leads to. A file that
// cannot be examined gives 0, which no written file here is expected to have.
mode_t modeOf(const QString &path)
{
    // The word struct is needed because stat is also the name of the function called below.
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Follows symbolic links as modeOf() does; a file that cannot be examined gives a zero time.
timespec modifiedOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return st.st_mtim;
}

// The span only points into the array, so the array must stay alive and unchanged for as long as
// the span is used.
std::span<const std::uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// What copyFile or writeFileBytes says about putting `bytes` (the file `source`'s) in `target`;
// empty when it did.
std::string put(bool write, const QString &source, const QByteArray &bytes, const QString &target)
{
    const CopyResult result = write ? writeFileBytes(bytesOf(bytes), target.toStdString())
                                    : copyFile(source.toStdString(), target.toStdString());
    // One string carries both outcomes. The prefix keeps a refusal apart from success even if its
    // reason were empty.
    return result.copied ? std::string() : "refused: " + result.reason;
}

// The same for a backup made (prepareBackup) and put in place (commit) from the file `source`.
std::string putBackup(const QString &source, const QByteArray &bytes, const QString &target)
{
    const FileStream like(source.toStdString(), FileStream::Mode::Read);
    PreparedBackup backup = prepareBackup(bytesOf(bytes), target.toStdString(), like);
    const CopyResult result = backup.prepared() ? backup.commit() : backup.prepared();
    return result.copied ? std::string() : "refused: " + result.reason;
}

// The fixed start of what put() returns on a refusal, so that tests can compare the whole message
// and not just a part of it.
QString refusedPrefix(bool write, const QString &source, const QString &target)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the source path
    // is not taken for a place marker.
    return write ? QStringLiteral("refused: Cannot write %1: ").arg(target)
                 : QStringLiteral("refused: Cannot copy %1 to %2: ").arg(source, target);
}

// Sets both the access and the modification time, then reads the modification time back. Callers
// compare with this returned value because a file system may store times more coarsely than they
// were asked for.
timespec setModified(const QString &path, time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    return modifiedOf(path);
}

} // namespace

class TestFileCopy : public QObject
{
    Q_OBJECT

private slots:
    void copiesAndReplaces_data();
    void copiesAndReplaces();
    void refusedCopyTouchesNothing_data();
    void refusedCopyTouchesNothing();
    void fullDiskLeavesTheOldTarget();
    void folderWithoutRoomRefreshesTheTargetInPlace_data();
    void folderWithoutRoomRefreshesTheTargetInPlace();
    void folderWithoutRoomKeepsFilesThatLiveElsewhere_data();
    void folderWithoutRoomKeepsFilesThatLiveElsewhere();
    void writesBytesAsANewFile_data();
    void writesBytesAsANewFile();
    void writesLandOnlyInTheTarget_data();
    void writesLandOnlyInTheTarget();
};

void TestFileCopy::copiesAndReplaces_data()
{
    // Modes travel as int, the type of a plain octal literal, since a row's values must match the
    // column types exactly. The test converts them to mode_t where it uses them.
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<int>("sourceMode");
    QTest::addColumn<int>("targetSize"); // -1: no target yet
    QTest::addColumn<int>("targetMode");
    QTest::addColumn<int>("copyMode");
    QTest::newRow("new target of a private file") << 161 << 0600 << -1 << 0 << 0600;
    QTest::newRow("new target") << 161 << 0644 << -1 << 0 << 0644;
    QTest::newRow("replaces a longer target") << 161 << 0644 << 5000 << 0644 << 0644;
    // The copy's mode comes from the source, not from the file it replaces: 0666 must not survive
    // here.
    QTest::newRow("a private file replaces an open target") << 161 << 0600 << 10 << 0666 << 0600;
    QTest::newRow("replaces a private target") << 161 << 0664 << 161 << 0600 << 0664;
    // The one row where the copy's mode differs from the source's: 0444 gains the owner's write
    // bit, 0200, and becomes 0644.
    QTest::newRow("a read-only source gives a copy its owner can write")
        << 161 << 0444 << 161 << 0644 << 0644;
    // The 161 old bytes must go even though there is nothing to write in their place.
    QTest::newRow("empty source") << 0 << 0640 << 161 << 0600 << 0640;
    QTest::newRow("source larger than one copy buffer") << 200000 << 0664 << 161 << 0644 << 0664;
}

// The copy has the source's bytes, permission bits and modification time, as the system's
// own copy gives them.
void TestFileCopy::copiesAndReplaces()
{
    QFETCH(int, sourceSize);
    QFETCH(int, sourceMode);
    QFETCH(int, targetSize);
    QFETCH(int, targetMode);
    QFETCH(int, copyMode);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Player_01.sav"));
    const QString target = dir.filePath(QStringLiteral("Player_01.prv"));
    const QByteArray bytes = patternBytes(sourceSize, 1);
    writeFile(source, bytes);
    // The mode is set after the bytes are written, as a source of mode 0444 could not be opened
    // for writing by an ordinary user.
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)), 0);
    // The time comes last because writing the bytes would set it to now. The odd nanoseconds show
    // whether the part below a second is copied too.
    const timespec written = setModified(source, 978350400, 123456789); // 2001-01-01 12:00
    // With -1 no target is made, and the row's targetMode is not used.
    if (targetSize >= 0) {
        writeFile(target, patternBytes(targetSize, 2));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(targetMode)), 0);
    }

    const CopyResult result = copyFile(source.toStdString(), target.toStdString());
    QVERIFY2(result.copied, result.reason.c_str());
    QVERIFY(result.reason.empty());
    QCOMPARE(readFile(target), bytes);
    QCOMPARE(readFile(source), bytes);
    QCOMPARE(modeOf(target), mode_t(copyMode));
    QCOMPARE(modifiedOf(target).tv_sec, written.tv_sec);
    QCOMPARE(modifiedOf(target).tv_nsec, written.tv_nsec);
    // Just these two names: a temporary file left behind by the copy would make a third.
    QCOMPARE(entries(dir.path()),
             (QStringList{QStringLiteral("Player_01.prv"), QStringLiteral("Player_01.sav")}));
}

void TestFileCopy::refusedCopyTouchesNothing_data()
{
    QTest::addColumn<QString>("kind");
    // A part of the expected reason; the test checks the start of the message separately.
    QTest::addColumn<QString>("because");
    QTest::newRow("onto itself") << QStringLiteral("itself")
                                 << QStringLiteral("they are the same file");
    QTest::newRow("onto itself, spelled otherwise")
        << QStringLiteral("spelled") << QStringLiteral("they are the same file");
    QTest::newRow("onto a hard link of the source")
        << QStringLiteral("hardlink") << QStringLiteral("they are the same file");
    QTest::newRow("onto a symbolic link to the source")
        << QStringLiteral("symlink") << QStringLiteral("they are the same file");
    QTest::newRow("missing source")
        << QStringLiteral("nosource") << QStringLiteral("No such file or directory");
    QTest::newRow("source is a folder")
        << QStringLiteral("sourcefolder") << QStringLiteral("is not a file");
    QTest::newRow("target folder missing")
        << QStringLiteral("nofolder") << QStringLiteral("No such file or directory");
    QTest::newRow("target is a folder")
        << QStringLiteral("targetfolder") << QStringLiteral("is a folder");
    QTest::newRow("read-only target")
        << QStringLiteral("readonly") << QStringLiteral("is read-only");
}

// Each refused copy: the reason says why, the source and any target keep every byte, and no
// temporary file is left behind.
void TestFileCopy::refusedCopyTouchesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, because);
    QTemporaryDir dir;
    // Source and target are not const because some kinds point them at another path. Player_01.sav
    // is made for every kind, even where it is not the source of the copy.
    QString source = dir.filePath(QStringLiteral("Player_01.sav"));
    QString target = dir.filePath(QStringLiteral("Player_01.prv"));
    const QByteArray sourceBytes = patternBytes(161, 1);
    const QByteArray targetBytes = patternBytes(300, 2);
    writeFile(source, sourceBytes);
    // Right as it stands for the four kinds where the target is the source under the same or
    // another name; the other kinds set their own value.
    QByteArray targetHolds = sourceBytes; // what the target reads as; null: not a file
    if (kind == QLatin1String("itself")) {
        target = source;
    } else if (kind == QLatin1String("spelled")) {
        // Another string for the same file, so comparing the paths as text would not find the
        // match.
        target = dir.path() + QStringLiteral("/./Player_01.sav");
    } else if (kind == QLatin1String("hardlink")) {
        // Two equal directory entries for one file: neither path leads to the other, so only the
        // file's identity tells that they are the same.
        QCOMPARE(
            ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()),
            0);
    } else if (kind == QLatin1String("symlink")) {
        QVERIFY(QFile::link(source, target));
    } else if (kind == QLatin1String("nosource")) {
        // This name is never created; Player_01.sav stays as a bystander that must keep its bytes.
        source = dir.filePath(QStringLiteral("Player_02.sav"));
        writeFile(target, targetBytes);
        targetHolds = targetBytes;
    } else if (kind == QLatin1String("sourcefolder")) {
        source = dir.filePath(QStringLiteral("Player_02.sav"));
        QVERIFY(QDir().mkdir(source));
        writeFile(target, targetBytes);
        targetHolds = targetBytes;
    } else if (kind == QLatin1String("nofolder")) {
        target = dir.filePath(QStringLiteral("gone/Player_01.prv"));
        // Assigning {} makes the array null, which the check below tells apart from a file that is
        // merely empty.
        targetHolds = {};
    } else if (kind == QLatin1String("targetfolder")) {
        QVERIFY(QDir().mkdir(target));
        // Something inside the folder lets the test see that the folder's contents survive as
        // well.
        QVERIFY(QDir().mkdir(target + QStringLiteral("/inside")));
        targetHolds = {};
    } else if (kind == QLatin1String("readonly")) {
        writeFile(target, targetBytes);
        // Replacing a file by a rename needs write permission on the folder, not on the file, so
        // these permissions alone would not stop a replacement.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
        targetHolds = targetBytes;
    }
    // Taken once the files are set up, so any difference afterwards comes from the copy.
    const QStringList before = entries(dir.path());

    const CopyResult result = copyFile(source.toStdString(), target.toStdString());
    QVERIFY(!result.copied);
    const QString reason = QString::fromStdString(result.reason);
    QVERIFY2(reason.startsWith(QStringLiteral("Cannot copy %1 to %2: ").arg(source, target)),
             result.reason.c_str());
    QVERIFY2(reason.contains(because), result.reason.c_str());

    QCOMPARE(entries(dir.path()), before);
    // Reads the fixed name and not source, which for some kinds is a missing file or a folder.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("Player_01.sav"))), sourceBytes);
    if (!targetHolds.isNull())
        QCOMPARE(readFile(target), targetHolds);
    if (kind == QLatin1String("targetfolder"))
        QCOMPARE(entries(target), QStringList{QStringLiteral("inside")});
}

// A size limit stands in for a full disk: the copy fails part way, the old target keeps every
// byte and the partial temporary file is gone.
void TestFileCopy::fullDiskLeavesTheOldTarget()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("big.sav"));
    const QString target = dir.filePath(QStringLiteral("big.prv"));
    // 256 KiB is four times the limit set below, so the copy cannot finish. Both files are written
    // before the limit applies, since it holds for every file this process writes.
    const QByteArray sourceBytes = patternBytes(256 * 1024, 1);
    const QByteArray targetBytes = patternBytes(1000, 2);
    writeFile(source, sourceBytes);
    writeFile(target, targetBytes);

    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, "File too large", which the copy can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit goes down. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    limited.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // No check stands between setting the limit and restoring it: a failing check returns from the
    // function and would leave the limit on for later tests.
    const CopyResult result = copyFile(source.toStdString(), target.toStdString());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!result.copied);
    QVERIFY2(QString::fromStdString(result.reason).contains(QStringLiteral("File too large")),
             result.reason.c_str());
    QCOMPARE(readFile(target), targetBytes);
    QCOMPARE(readFile(source), sourceBytes);
    QCOMPARE(entries(dir.path()),
             (QStringList{QStringLiteral("big.prv"), QStringLiteral("big.sav")}));
}

void TestFileCopy::folderWithoutRoomRefreshesTheTargetInPlace_data()
{
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<int>("targetSize");  // -1: none
    QTest::addColumn<int>("sizeLimit");   // 0: none; else the largest file the user may write
    QTest::addColumn<QString>("because"); // empty: copied
    QTest::addColumn<bool>("write");      // writeFileBytes with the source's bytes, not copyFile
    // Written in place, 161 bytes over 5000 must also cut the file to its new length, or 4839 old
    // bytes would remain.
    QTest::newRow("over a longer target") << 161 << 5000 << 0 << QString() << false;
    QTest::newRow("over a shorter target") << 300000 << 161 << 0 << QString() << false;
    QTest::newRow("no target to refresh")
        << 161 << -1 << 0 << QStringLiteral("Permission denied") << false;
    // 100000 of 300000 bytes fit. By then the old 161 bytes are overwritten, so the message has to
    // warn of damage. The test puts the target's path in for %1.
    QTest::newRow("failing part way")
        << 300000 << 161 << 100000 << QStringLiteral("File too large; %1 may be damaged") << false;
    QTest::newRow("bytes over a longer target") << 161 << 5000 << 0 << QString() << true;
    QTest::newRow("bytes, no target to refresh")
        << 161 << -1 << 0 << QStringLiteral("Permission denied") << true;
}

// A folder that takes no new file (its owner took away the write permission) but holds a
// writable target: the bytes go into the target itself, as the system's own copy does. Root
// may create files anywhere, so the copy runs as another user.
void TestFileCopy::folderWithoutRoomRefreshesTheTargetInPlace()
{
    QFETCH(int, sourceSize);
    QFETCH(int, targetSize);
    QFETCH(int, sizeLimit);
    QFETCH(QString, because);
    QFETCH(bool, write);
    const Unprivileged user;
    if (!user.available())
        QSKIP(qPrintable(user.why));
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone; the other user needs to pass through it
    // to reach the files.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("PlayerProfiles"));
    QVERIFY(QDir().mkdir(folder));
    const QString source = folder + QStringLiteral("/Player_01.sav");
    const QString target = folder + QStringLiteral("/Player_01.prv");
    const QByteArray sourceBytes = patternBytes(sourceSize, 1);
    writeFile(source, sourceBytes);
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), 0640), 0);
    const timespec written = setModified(source, 978350400, 5000);
    // The size -1 means no target, so it is raised to 0 before it is used as a length.
    const QByteArray targetBytes = patternBytes(std::max(targetSize, 0), 2);
    if (targetSize >= 0) {
        writeFile(target, targetBytes);
        // Different from the source's 0640, so the mode afterwards shows whether the source's
        // permissions were taken over.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    }
    for (const QString &path : {folder, source, target})
        user.own(path);
    // 0555 lets everyone list and enter the folder but not add, rename or remove entries. It comes
    // after the files are made, which needs that permission unless root runs the test.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QStringList before = entries(folder);

    const auto answer = user.run([&] {
        if (sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            // Both limits can go down for good here, and the signal can stay ignored: they apply
            // to the child process and end with it.
            const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        return put(write, source, sourceBytes, target);
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder is writable again before the first check that could return, so that QTemporaryDir
    // can remove its contents. A failed child gives no answer at all, which differs from an empty
    // answer, meaning success.
    QVERIFY2(answer, "the child running as another user failed");

    QCOMPARE(entries(folder), before);
    QCOMPARE(readFile(source), sourceBytes);
    if (because.isEmpty()) {
        QVERIFY2(answer->empty(), answer->c_str());
        QCOMPARE(readFile(target), sourceBytes);
        // A copy takes the source's permissions and time; written bytes keep the file's own.
        QCOMPARE(modeOf(target), mode_t(write ? 0600 : 0640));
        if (!write)
            QCOMPARE(modifiedOf(target).tv_sec, written.tv_sec);
    } else {
        // For the row that fails part way this gives "refused: Cannot copy S to T: File too large;
        // T may be damaged", with S and T the two paths. Calling arg() on a text without a place
        // marker would print a warning, so that is tested first.
        const QString expected = refusedPrefix(write, source, target) +
                                 (because.contains(u'%') ? because.arg(target) : because);
        QCOMPARE(QString::fromStdString(*answer), expected);
        // The target's bytes are not compared after a failure part way, as they are then neither
        // the old nor the new ones.
        if (targetSize < 0)
            QVERIFY(!QFile::exists(target));
    }
}

void TestFileCopy::folderWithoutRoomKeepsFilesThatLiveElsewhere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("because");
    for (const bool write : {false, true}) {
        const char *how = write ? "bytes" : "copy";
        QTest::addRow("%s onto a hard link of a file elsewhere", how)
            << QStringLiteral("hardlink") << write
            << QStringLiteral("has other names (hard links), which would change too");
    }
    QTest::newRow("copy onto a file of another user that anyone may write")
        << QStringLiteral("foreign") << false << QStringLiteral("belongs to another user");
}

// In a folder that takes no new file, a target that shares its bytes with a file elsewhere (a
// hard link to it) is refused, as writing into it would change that other file; so is a file
// of another user. Every file keeps its bytes and a link stays what it was. (A symbolic link
// leads the write to its file, in that file's folder: writesLandOnlyInTheTarget.)
void TestFileCopy::folderWithoutRoomKeepsFilesThatLiveElsewhere()
{
    QFETCH(QString, kind);
    QFETCH(bool, write);
    QFETCH(QString, because);
    const Unprivileged user;
    if (!user.available())
        QSKIP(qPrintable(user.why));
    if (kind == QLatin1String("foreign") && ::geteuid() != 0)
        QSKIP("only root can give the test a file of another user");
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("PlayerProfiles"));
    const QString elsewhere = dir.filePath(QStringLiteral("Elsewhere"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QDir().mkdir(elsewhere));
    const QString source = folder + QStringLiteral("/Player_01.sav");
    const QString target = folder + QStringLiteral("/Player_01.prv");
    const QString other = elsewhere + QStringLiteral("/Notes.txt");
    const QByteArray sourceBytes = patternBytes(161, 1);
    const QByteArray otherBytes = patternBytes(5000, 3);
    writeFile(source, sourceBytes);
    writeFile(other, otherBytes);
    QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0666), 0);
    for (const QString &path : {folder, elsewhere, source, other})
        user.own(path);
    if (kind == QLatin1String("hardlink")) {
        QCOMPARE(
            ::link(QFile::encodeName(other).constData(), QFile::encodeName(target).constData()), 0);
    } else {
        // Root's, and writable by anyone: the other user could write it, but it is not theirs.
        writeFile(target, otherBytes);
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QStringList before = entries(folder);

    const auto answer = user.run([&] { return put(write, source, sourceBytes, target); });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY2(answer, "the child running as another user failed");

    QCOMPARE(QString::fromStdString(*answer),
             refusedPrefix(write, source, target) +
                 QStringLiteral("its folder takes no new file, and ") + target + u' ' + because);
    QCOMPARE(entries(folder), before);
    QCOMPARE(entries(elsewhere), QStringList{QStringLiteral("Notes.txt")});
    QCOMPARE(readFile(other), otherBytes);
    QCOMPARE(readFile(target), otherBytes);
    QCOMPARE(readFile(source), sourceBytes);
    struct stat st
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
    if (kind == QLatin1String("hardlink")) {
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_nlink, nlink_t(2));
    }
}

void TestFileCopy::writesBytesAsANewFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("fileMode");    // what the file is made with; 0: none
    QTest::addColumn<QString>("because"); // empty: written
    QTest::addColumn<int>("writtenMode");
    QTest::newRow("new file") << QStringLiteral("none") << 022 << 0 << QString() << 0644;
    QTest::newRow("new file of a private user")
        << QStringLiteral("none") << 077 << 0 << QString() << 0600;
    QTest::newRow("replaces a longer file, which keeps its permissions")
        << QStringLiteral("file") << 022 << 0620 << QString() << 0620;
    QTest::newRow("through a symbolic link, into the file it leads to, which keeps its mode")
        << QStringLiteral("symlink") << 022 << 0640 << QString() << 0640;
    QTest::newRow("read-only target")
        << QStringLiteral("file") << 022 << 0444 << QStringLiteral("is read-only") << 0444;
    QTest::newRow("target is a folder")
        << QStringLiteral("folder") << 022 << 0 << QStringLiteral("is a folder") << 0;
}

// The bytes become the target's whole content through a temporary file beside it; a refused
// target keeps every byte; nothing is left behind either way.
void TestFileCopy::writesBytesAsANewFile()
{
    QFETCH(QString, kind);
    QFETCH(int, umask);
    QFETCH(int, fileMode);
    QFETCH(QString, because);
    QFETCH(int, writtenMode);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Player_02.sav"));
    const QString other = dir.filePath(QStringLiteral("Other.sav"));
    const QByteArray bytes = patternBytes(161, 1);
    const QByteArray oldBytes = patternBytes(5000, 2);
    if (kind == QLatin1String("file")) {
        writeFile(target, oldBytes);
    } else if (kind == QLatin1String("symlink")) {
        writeFile(other, oldBytes);
        QCOMPARE(::chmod(QFile::encodeName(other).constData(), mode_t(fileMode)), 0);
        QVERIFY(QFile::link(other, target));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(target));
    }
    if (kind == QLatin1String("file"))
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(fileMode)), 0);
    const QStringList before = entries(dir.path());

    const mode_t oldMask = ::umask(mode_t(umask));
    const CopyResult result = writeFileBytes(bytesOf(bytes), target.toStdString());
    ::umask(oldMask);

    if (because.isEmpty()) {
        QVERIFY2(result.copied, result.reason.c_str());
        QCOMPARE(readFile(target), bytes);
        QCOMPARE(modeOf(target), mode_t(writtenMode));
        struct stat st
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
        QVERIFY(kind == QLatin1String("symlink") ? S_ISLNK(st.st_mode) : S_ISREG(st.st_mode));
    } else {
        QVERIFY(!result.copied);
        QCOMPARE(QString::fromStdString(result.reason),
                 QStringLiteral("Cannot write %1: %1 ").arg(target) + because);
        if (kind == QLatin1String("file")) {
            QCOMPARE(readFile(target), oldBytes);
            QCOMPARE(modeOf(target), mode_t(writtenMode));
        }
    }
    if (kind == QLatin1String("symlink"))
        QCOMPARE(readFile(other), bytes);
    QStringList after = before;
    if (kind == QLatin1String("none"))
        after = QStringList{QStringLiteral("Player_02.sav")};
    QCOMPARE(entries(dir.path()), after);
}

void TestFileCopy::writesLandOnlyInTheTarget_data()
{
    QTest::addColumn<QString>("how");     // writeFileBytes, copyFile, or a backup prepared
    QTest::addColumn<QString>("kind");    // what the target's name is
    QTest::addColumn<QString>("because"); // empty: the bytes land in the file the name leads to
    for (const QString &how : {u"bytes"_s, u"copy"_s, u"backup"_s}) {
        const bool backup = how == u"backup"_s;
        const QString link = u"is a symbolic link"_s;
        QTest::addRow("%s through a link to a file elsewhere", qPrintable(how))
            << how << u"link to file"_s << (backup ? link : QString());
        QTest::addRow("%s onto a link to /dev/null", qPrintable(how))
            << how << u"link to device"_s << (backup ? link : u"is a device, not a file"_s);
    }
    const QString fifo = u"is a named pipe (FIFO), not a file"_s;
    QTest::newRow("bytes through a link to an open file (/dev/stdout > f)")
        << u"bytes"_s << u"link to open file"_s << QString();
    QTest::newRow("bytes onto a link to an open pipe (/dev/stdout | less)")
        << u"bytes"_s << u"link to open pipe"_s << fifo;
    QTest::newRow("bytes onto a link to a FIFO") << u"bytes"_s << u"link to fifo"_s << fifo;
    QTest::newRow("bytes onto a FIFO") << u"bytes"_s << u"fifo"_s << fifo;
    QTest::newRow("bytes onto a link that leads to no file")
        << u"bytes"_s << u"dangling link"_s << u"is a symbolic link that leads to no file"_s;
}

// A write never replaces a link nor anything but a regular file, and makes its temporary file
// only in the folder of the file it writes. A link to a file is followed: the file gets the
// bytes, the link stays. The link's own folder takes no new file here (the write runs as a user
// who may not write there), so a temporary file made beside the link would fail the write. A
// backup is never written through a link. Whatever else the name is or leads to is refused, and
// every file and folder stays as it was.
void TestFileCopy::writesLandOnlyInTheTarget()
{
    QFETCH(QString, how);
    QFETCH(QString, kind);
    QFETCH(QString, because);
    const Unprivileged user;
    if (!user.available())
        QSKIP(qPrintable(user.why));
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(u"PlayerProfiles"_s);
    const QString elsewhere = dir.filePath(u"Elsewhere"_s);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QDir().mkdir(elsewhere));
    const QString source = folder + u"/Player_01.sav"_s;
    const QString target = folder + u"/Player_01.prv"_s;
    const QString other = elsewhere + u"/Notes.txt"_s;
    const QByteArray bytes = patternBytes(161, 1);
    const QByteArray otherBytes = patternBytes(5000, 3);
    writeFile(source, bytes);
    writeFile(other, otherBytes);
    QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0640), 0);
    for (const QString &path : {folder, elsewhere, source, other})
        user.own(path);

    int open[2] = {-1, -1}; // what a link into /proc/self/fd names, held open by this process
    QString leadsTo;
    if (kind == u"link to file"_s) {
        leadsTo = other;
    } else if (kind == u"link to device"_s) {
        leadsTo = u"/dev/null"_s;
    } else if (kind == u"link to open file"_s) {
        open[1] = ::open(QFile::encodeName(other).constData(), O_WRONLY | O_CLOEXEC);
        leadsTo = u"/proc/self/fd/%1"_s.arg(open[1]);
    } else if (kind == u"link to open pipe"_s) {
        QCOMPARE(::pipe(open), 0);
        leadsTo = u"/proc/self/fd/%1"_s.arg(open[1]);
    } else if (kind == u"link to fifo"_s) {
        leadsTo = elsewhere + u"/pipe"_s;
        QCOMPARE(::mkfifo(QFile::encodeName(leadsTo).constData(), 0666), 0);
    } else if (kind == u"dangling link"_s) {
        leadsTo = elsewhere + u"/gone.prv"_s;
    } else if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0666), 0);
    }
    if (!leadsTo.isEmpty())
        QCOMPARE(::symlink(QFile::encodeName(leadsTo).constData(),
                           QFile::encodeName(target).constData()),
                 0);
    const QStringList beforeHere = entries(folder), beforeThere = entries(elsewhere);

    const auto write = [&] {
        return how == u"backup"_s ? putBackup(source, bytes, target)
                                  : put(how == u"bytes"_s, source, bytes, target);
    };
    std::optional<std::string> answer;
    if (open[1] >= 0) {
        // /proc/self/fd is the process's own: the write runs here (a process that changed
        // its user may not look into it).
        answer = write();
    } else {
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        answer = user.run(write);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    for (const int fd : open)
        if (fd >= 0)
            ::close(fd);
    QVERIFY2(answer, "the child running as another user failed");

    const bool followed = because.isEmpty();
    QCOMPARE(QString::fromStdString(*answer),
             followed ? QString()
                      : refusedPrefix(how == u"bytes"_s, source, target) + target + u' ' + because);
    QCOMPARE(entries(folder), beforeHere);
    QCOMPARE(entries(elsewhere), beforeThere);
    QCOMPARE(readFile(source), bytes);
    QCOMPARE(readFile(other), followed ? bytes : otherBytes);
    if (followed) // the mode of the file written, or of the profile a copy is made of
        QCOMPARE(modeOf(other), mode_t(how == u"bytes"_s ? 0640 : 0644));
    struct stat st
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
    if (leadsTo.isEmpty()) {
        QVERIFY(S_ISFIFO(st.st_mode));
    } else {
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(QFile::decodeName(QFile::encodeName(QFile::symLinkTarget(target))),
                 QFileInfo(leadsTo).absoluteFilePath());
    }
    QCOMPARE(::stat("/dev/null", &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
