// Windows paths turned into host paths through a Wine prefix's drive links, names matched
// without regard to case.

#include "platform/WinePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrix;

// Builds a small Wine prefix in a temporary folder and checks, row by row, which host path
// hostPathInPrefix gives for a Windows path. The tree is made once, before the first row, and the
// rows only read it. Expected paths are written relative to the fixture folder and get m_root put
// in front just before the comparison.
class TestWinePath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void convertsThroughDriveLinks_data();
    void convertsThroughDriveLinks();

private:
    QTemporaryDir m_dir;
    QString m_root; // m_dir without links, as the converted paths come out
};

// A prefix with C: linked as Wine links it ("c:" to ../drive_c) and D: under an upper-case
// name to a folder outside the prefix.
void TestWinePath::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The results are compared as text, so a temporary folder that is itself reached through a
    // link must be resolved first, or equal places would differ in spelling.
    m_root = QDir(m_dir.path()).canonicalPath();
    QDir d(m_root);
    // "Data" and "data" side by side need a host file system that tells case apart; the two rows
    // about names differing in case depend on both.
    for (const char *folder : {"pfx/drive_c/Games/Halvorn/PlayerProfiles", "pfx/drive_c/Data",
                               "pfx/drive_c/data", "pfx/dosdevices", "elsewhere/Spiele"})
        QVERIFY(d.mkpath(QString::fromLatin1(folder)));
    // The relative target is resolved from dosdevices, so "c:" leads to pfx/drive_c.
    QVERIFY(
        QFile::link(QStringLiteral("../drive_c"), m_root + QStringLiteral("/pfx/dosdevices/c:")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/elsewhere"),
                        m_root + QStringLiteral("/pfx/dosdevices/D:")));
}

void TestWinePath::convertsThroughDriveLinks_data()
{
    QTest::addColumn<QString>("windowsPath");
    QTest::addColumn<QString>("hostPath"); // below the fixture folder; null: none

    const QString halvorn = QStringLiteral("pfx/drive_c/Games/Halvorn");
    QTest::newRow("install path") << QStringLiteral("C:\\Games\\Halvorn") << halvorn;
    QTest::newRow("other case everywhere") << QStringLiteral("c:\\GAMES\\halvorn\\playerPROFILES")
                                           << halvorn + QStringLiteral("/PlayerProfiles");
    QTest::newRow("forward slashes and a final separator")
        << QStringLiteral("C:/Games/Halvorn/") << halvorn;
    // "Old" does not exist in the fixture, yet the ".." after it still cancels it.
    QTest::newRow("dot and dot-dot") << QStringLiteral("C:\\Games\\.\\Old\\..\\Halvorn") << halvorn;
    QTest::newRow("missing parts keep their spelling")
        << QStringLiteral("C:\\games\\Missing\\sub")
        << QStringLiteral("pfx/drive_c/Games/Missing/sub");
    QTest::newRow("two names that differ in case: the exact one")
        << QStringLiteral("C:\\data") << QStringLiteral("pfx/drive_c/data");
    // "DATA" equals neither folder exactly; "D" (0x44) sorts before "d" (0x64), so "Data" is
    // expected.
    QTest::newRow("two names that differ in case: the first in byte order")
        << QStringLiteral("C:\\DATA") << QStringLiteral("pfx/drive_c/Data");
    QTest::newRow("upper-case drive link, lower-case letter")
        << QStringLiteral("d:\\spiele") << QStringLiteral("elsewhere/Spiele");
    QTest::newRow("just the drive") << QStringLiteral("C:") << QStringLiteral("pfx/drive_c");
    // A missing link still yields a path, with the letter in lower case, rather than no value.
    QTest::newRow("drive without a link")
        << QStringLiteral("F:\\Games") << QStringLiteral("pfx/dosdevices/f:/Games");
    QTest::newRow("no drive letter") << QStringLiteral("Games\\Halvorn") << QString();
    QTest::newRow("network path") << QStringLiteral("\\\\server\\share\\Halvorn") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestWinePath::convertsThroughDriveLinks()
{
    QFETCH(QString, windowsPath);
    QFETCH(QString, hostPath);
    const std::optional<std::string> host = hostPathInPrefix(
        (m_root + QStringLiteral("/pfx")).toStdString(), windowsPath.toStdString());
    // A null hostPath, not merely an empty one, stands for no result.
    QCOMPARE(host.has_value(), !hostPath.isNull());
    if (host)
        QCOMPARE(QString::fromStdString(*host), m_root + QLatin1Char('/') + hostPath);
}

QTEST_GUILESS_MAIN(TestWinePath)
#include "tst_winepath.moc"
