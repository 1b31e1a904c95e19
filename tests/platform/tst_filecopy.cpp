#include "TestFiles.h"
#include "Unprivileged.h"
#include "platform/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace veltrix;

namespace {

using namespace testfiles;

// Everything in the folder, hidden entries included: a stray temporary file shows up here.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

timespec modifiedOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return st.st_mtim;
}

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
};

void TestFileCopy::copiesAndReplaces_data()
{
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<int>("sourceMode");
    QTest::addColumn<int>("targetSize"); // -1: no target yet
    QTest::addColumn<int>("targetMode");
    QTest::addColumn<int>("copyMode");
    QTest::newRow("new target of a private file") << 161 << 0600 << -1 << 0 << 0600;
    QTest::newRow("new target") << 161 << 0644 << -1 << 0 << 0644;
    QTest::newRow("replaces a longer target") << 161 << 0644 << 5000 << 0644 << 0644;
    QTest::newRow("a private file replaces an open target") << 161 << 0600 << 10 << 0666 << 0600;
    QTest::newRow("replaces a private target") << 161 << 0664 << 161 << 0600 << 0664;
    QTest::newRow("a read-only source gives a copy its owner can write")
        << 161 << 0444 << 161 << 0644 << 0644;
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
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)), 0);
    const timespec written = setModified(source, 978350400, 123456789); // 2001-01-01 12:00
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
    QCOMPARE(entries(dir.path()),
             (QStringList{QStringLiteral("Player_01.prv"), QStringLiteral("Player_01.sav")}));
}

void TestFileCopy::refusedCopyTouchesNothing_data()
{
    QTest::addColumn<QString>("kind");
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
    QString source = dir.filePath(QStringLiteral("Player_01.sav"));
    QString target = dir.filePath(QStringLiteral("Player_01.prv"));
    const QByteArray sourceBytes = patternBytes(161, 1);
    const QByteArray targetBytes = patternBytes(300, 2);
    writeFile(source, sourceBytes);
    QByteArray targetHolds = sourceBytes; // what the target reads as; null: not a file
    if (kind == QLatin1String("itself")) {
        target = source;
    } else if (kind == QLatin1String("spelled")) {
        target = dir.path() + QStringLiteral("/./Player_01.sav");
    } else if (kind == QLatin1String("hardlink")) {
        QCOMPARE(
            ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()),
            0);
    } else if (kind == QLatin1String("symlink")) {
        QVERIFY(QFile::link(source, target));
    } else if (kind == QLatin1String("nosource")) {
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
        targetHolds = {};
    } else if (kind == QLatin1String("targetfolder")) {
        QVERIFY(QDir().mkdir(target));
        QVERIFY(QDir().mkdir(target + QStringLiteral("/inside")));
        targetHolds = {};
    } else if (kind == QLatin1String("readonly")) {
        writeFile(target, targetBytes);
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
        targetHolds = targetBytes;
    }
    const QStringList before = entries(dir.path());

    const CopyResult result = copyFile(source.toStdString(), target.toStdString());
    QVERIFY(!result.copied);
    const QString reason = QString::fromStdString(result.reason);
    QVERIFY2(reason.startsWith(QStringLiteral("Cannot copy %1 to %2: ").arg(source, target)),
             result.reason.c_str());
    QVERIFY2(reason.contains(because), result.reason.c_str());

    QCOMPARE(entries(dir.path()), before);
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
    const QByteArray sourceBytes = patternBytes(256 * 1024, 1);
    const QByteArray targetBytes = patternBytes(1000, 2);
    writeFile(source, sourceBytes);
    writeFile(target, targetBytes);

    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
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
    QTest::newRow("over a longer target") << 161 << 5000 << 0 << QString();
    QTest::newRow("over a shorter target") << 300000 << 161 << 0 << QString();
    QTest::newRow("no target to refresh") << 161 << -1 << 0 << QStringLiteral("Permission denied");
    QTest::newRow("failing part way")
        << 300000 << 161 << 100000 << QStringLiteral("File too large; %1 may be damaged");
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
    const Unprivileged user;
    if (!user.available())
        QSKIP(qPrintable(user.why));
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("PlayerProfiles"));
    QVERIFY(QDir().mkdir(folder));
    const QString source = folder + QStringLiteral("/Player_01.sav");
    const QString target = folder + QStringLiteral("/Player_01.prv");
    const QByteArray sourceBytes = patternBytes(sourceSize, 1);
    writeFile(source, sourceBytes);
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), 0640), 0);
    const timespec written = setModified(source, 978350400, 5000);
    const QByteArray targetBytes = patternBytes(std::max(targetSize, 0), 2);
    if (targetSize >= 0)
        writeFile(target, targetBytes);
    for (const QString &path : {folder, source, target})
        user.own(path);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QStringList before = entries(folder);

    const auto answer = user.run([&] {
        if (sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const CopyResult result = copyFile(source.toStdString(), target.toStdString());
        return result.copied ? std::string() : "refused: " + result.reason;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY2(answer, "the child running as another user failed");

    QCOMPARE(entries(folder), before);
    QCOMPARE(readFile(source), sourceBytes);
    if (because.isEmpty()) {
        QVERIFY2(answer->empty(), answer->c_str());
        QCOMPARE(readFile(target), sourceBytes);
        QCOMPARE(modeOf(target), mode_t(0640));
        QCOMPARE(modifiedOf(target).tv_sec, written.tv_sec);
    } else {
        const QString expected =
            QStringLiteral("refused: Cannot copy %1 to %2: ").arg(source, target) +
            (because.contains(u'%') ? because.arg(target) : because);
        QCOMPARE(QString::fromStdString(*answer), expected);
        if (targetSize < 0)
            QVERIFY(!QFile::exists(target));
    }
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
