#include "platform/FileCopy.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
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

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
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
};

void TestFileCopy::copiesAndReplaces_data()
{
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<int>("targetSize"); // -1: no target yet
    QTest::addColumn<int>("targetMode");
    QTest::newRow("new target") << 161 << -1 << 0;
    QTest::newRow("replaces a longer target") << 161 << 5000 << 0644;
    QTest::newRow("replaces a shorter target, keeping its permissions") << 161 << 10 << 0640;
    QTest::newRow("empty source") << 0 << 161 << 0600;
    QTest::newRow("source larger than one copy buffer") << 200000 << 161 << 0664;
}

void TestFileCopy::copiesAndReplaces()
{
    QFETCH(int, sourceSize);
    QFETCH(int, targetSize);
    QFETCH(int, targetMode);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Player_01.sav"));
    const QString target = dir.filePath(QStringLiteral("Player_01.prv"));
    const QByteArray bytes = patternBytes(sourceSize, 1);
    writeFile(source, bytes);
    if (targetSize >= 0) {
        writeFile(target, patternBytes(targetSize, 2));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(targetMode)), 0);
    }

    const CopyResult result = copyFile(source.toStdString(), target.toStdString());
    QVERIFY2(result.copied, result.reason.c_str());
    QVERIFY(result.reason.empty());
    QCOMPARE(readFile(target), bytes);
    QCOMPARE(readFile(source), bytes);
    QCOMPARE(modeOf(target), targetSize >= 0 ? mode_t(targetMode) : 0666 & ~currentUmask());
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

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
