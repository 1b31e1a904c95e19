#include "resources/Pictures.h"
#include "toolkit/IconFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

using toolkit::iconFromFile;

// The icon read on demand gives what Qt's own icon of the same file gives, size by size; the
// program's icon holds 16, 32, 48 and 256 pixels.
class TestIconFile : public QObject
{
    Q_OBJECT

private slots:
    void holdsTheFilesSizes();
    void picturesAreQtsOwn_data();
    void picturesAreQtsOwn();
    void noPictureGivesANullIcon();
};

void TestIconFile::holdsTheFilesSizes()
{
    const QIcon icon = iconFromFile(veltrix::programIconPath());
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QIcon(veltrix::programIconPath()).availableSizes());
    QCOMPARE(icon.availableSizes(),
             QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)}));
}

void TestIconFile::picturesAreQtsOwn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::newRow("16, held") << QSize(16, 16) << QIcon::Normal;
    QTest::newRow("48, held") << QSize(48, 48) << QIcon::Normal;
    QTest::newRow("256, held") << QSize(256, 256) << QIcon::Normal;
    QTest::newRow("24, the 32 scaled down") << QSize(24, 24) << QIcon::Normal;
    QTest::newRow("100, the 256 scaled down") << QSize(100, 100) << QIcon::Normal;
    QTest::newRow("40 x 20, kept square") << QSize(40, 20) << QIcon::Normal;
    QTest::newRow("512, the largest, not enlarged") << QSize(512, 512) << QIcon::Normal;
    QTest::newRow("32, disabled") << QSize(32, 32) << QIcon::Disabled;
}

void TestIconFile::picturesAreQtsOwn()
{
    QFETCH(QSize, size);
    QFETCH(QIcon::Mode, mode);
    const QIcon ours = iconFromFile(veltrix::programIconPath());
    const QIcon qts(veltrix::programIconPath());
    QCOMPARE(ours.actualSize(size, mode), qts.actualSize(size, mode));
    const QImage got = ours.pixmap(size, 1.0, mode).toImage();
    const QImage want = qts.pixmap(size, 1.0, mode).toImage();
    QVERIFY(!want.isNull());
    QCOMPARE(got.size(), want.size());
    QCOMPARE(got.convertToFormat(QImage::Format_ARGB32),
             want.convertToFormat(QImage::Format_ARGB32));
}

void TestIconFile::noPictureGivesANullIcon()
{
    QVERIFY(iconFromFile(QStringLiteral(":/pictures/no such icon.ico")).isNull());
}

QTEST_MAIN(TestIconFile)
#include "tst_iconfile.moc"
