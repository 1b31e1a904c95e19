// The icon and cursor reader: what it reads of each kind of picture, as Qt's plugin reads it,
// the cursor's hot spot, and damaged or cut files read safely.

#include "resources/Pictures.h"
#include "toolkit/IconFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using toolkit::iconFromFile;
using toolkit::iconPicture;

namespace {

// Compares the toolkit's icon and cursor reader with Qt's own reader on the same bytes, then feeds
// it damaged input. The bytes are those of the program's icon and hand cursor, or of files built
// in memory by iconFile() and pngIconFile() from fixed seeds. The comparisons bring Qt's picture
// into the format wanted and then demand equal pixels. Order matters for one test: whether Qt's
// icon plugin stays unloaded can be seen only before another test has called on Qt's reader, and
// Qt Test runs the slots in the order they are declared.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes and no failure here; the tests notice it
    // later, by isEmpty() or by the null picture Qt's reader makes of them.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The format is little-endian whatever the host is: 0x0102 is appended as 02 01.
void put16(QByteArray &bytes, quint16 v)
{
    char le[2];
    qToLittleEndian(v, le);
    bytes.append(le, 2);
}

void put32(QByteArray &bytes, quint32 v)
{
    char le[4];
    qToLittleEndian(v, le);
    bytes.append(le, 4);
}

// An icon (type 1) or cursor (type 2) file of one bitmap picture of random pixels, palette and
// mask; `alpha` gives a 32-bit picture random alpha, else its alpha bytes are all zero.
QByteArray iconFile(quint16 type, int width, int height, int bits, quint32 coloursUsed,
                    bool alpha, quint32 seed)
{
    // A fixed seed gives the same bytes on each run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    QByteArray dib;
    put32(dib, 40);
    put32(dib, quint32(width));
    // The header counts the colour rows and the mask rows together: a picture 7 high is written as
    // 14.
    put32(dib, quint32(height * 2));
    put16(dib, 1);
    put16(dib, quint16(bits));
    for (int i = 0; i < 3; ++i)
        put32(dib, 0); // compression, image size, resolution
    put32(dib, 0);
    put32(dib, coloursUsed);
    put32(dib, 0);
    // Zero colours used means a full palette: 4 bits give 16 entries, or 6 when coloursUsed is 6.
    // Pictures of 24 and 32 bits have no palette.
    const quint32 colours = bits <= 8 ? (coloursUsed ? coloursUsed : 1u << bits) : 0;
    for (quint32 i = 0; i < colours; ++i)
        put32(dib, random.generate() & 0x00FFFFFF);
    // Each row is padded to whole 4-byte words. 13 pixels of 1 bit take (13 + 31) / 32 * 4 = 4
    // bytes, and 5 pixels of 24 bits take (120 + 31) / 32 * 4 = 16.
    const int colourStride = (width * bits + 31) / 32 * 4;
    for (int i = 0; i < colourStride * height; ++i) {
        char byte = char(random.generate());
        // The fourth byte of a 32-bit pixel is its alpha. The random number is drawn before this
        // test, so the colour bytes are the same with and without alpha.
        if (bits == 32 && i % 4 == 3 && !alpha)
            byte = 0;
        dib.append(byte);
    }
    // The mask has one bit a pixel whatever the colour depth, padded like the colour rows: 33
    // pixels take 8 bytes.
    const int maskStride = (width + 31) / 32 * 4;
    for (int i = 0; i < maskStride * height; ++i)
        dib.append(char(random.generate()));

    QByteArray file;
    put16(file, 0);
    put16(file, type);
    put16(file, 1);
    // The directory has one byte for each side, so 256 is written as 0, which readers take as 256.
    file.append(char(width & 0xFF));
    file.append(char(height & 0xFF));
    // A full palette of 256 does not fit the byte either and is written as 0, as is a picture
    // without a palette.
    file.append(char(colours < 256 ? colours : 0));
    file.append('\0');
    put16(file, type == 2 ? 3 : 1); // a cursor's hot spot, an icon's planes and depth
    put16(file, type == 2 ? 5 : quint16(bits));
    put32(file, quint32(dib.size()));
    // The picture's offset: 6 bytes of file header and one directory entry of 16 make 22.
    put32(file, 22);
    return file + dib;
}

// An icon file of one picture stored as PNG, with some transparent pixels.
QByteArray pngIconFile()
{
    QImage picture(20, 12, QImage::Format_ARGB32);
    QRandomGenerator random(3);
    // One pixel in three, where x + y divides by 3, is wholly transparent; the others are opaque
    // in random colours.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x + y) % 3 ? random.generate() | 0xFF000000u : 0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    // The PNG data follows the directory directly, with no bitmap header and no mask.
    QByteArray file;
    put16(file, 0);
    put16(file, 1);
    put16(file, 1);
    file.append(char(20));
    file.append(char(12));
    file.append(2, '\0');
    put16(file, 1);
    put16(file, 32);
    put32(file, quint32(png.size()));
    put32(file, 22);
    return file + png;
}

// What Qt's own icon reader makes of the bytes, picture `index`.
QImage qtsPicture(const QByteArray &bytes, int index, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    // The reader already stands at picture 0, so only later ones need the jump; a failed jump
    // gives a null picture.
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    return reader.read();
}

// Premultiplying turns each wholly transparent pixel into 0, so colours hidden under zero alpha
// make no difference.
QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The icon read on demand gives what Qt's own icon of the same file gives, size by size; the
// program's icon holds 16, 24, 32, 48, 64 and 256 pixels.
class TestIconFile : public QObject
{
    Q_OBJECT

private slots:
    void readsWithoutQtsIconPlugin(); // first: the tests after it load the plugin
    void holdsTheFilesSizes();
    void bitmapsAreReadAsQtReadsThem_data();
    void bitmapsAreReadAsQtReadsThem();
    void cursorKeepsItsHotSpot();
    void damagedFilesGiveNoPicture_data();
    void damagedFilesGiveNoPicture();
    void cutAndFlippedFilesAreSafe();
    void picturesAreQtsOwn_data();
    void picturesAreQtsOwn();
    void noPictureGivesANullIcon();
};

void TestIconFile::readsWithoutQtsIconPlugin()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        QSKIP("no /proc/self/maps to see which libraries are loaded");
    const QIcon icon = iconFromFile(veltrix::programIconPath());
    // Asking for the pixmap of each size makes the icon produce its pictures, so that any plugin
    // needed for them would be loaded by now.
    for (const QSize &size : icon.availableSizes())
        QVERIFY(!icon.pixmap(size).isNull());
    QVERIFY(toolkit::cursorFromFile(veltrix::handCursorPath()).has_value());
    // The system makes this text when it is read, not when the file is opened, so libraries loaded
    // in between are in it.
    QVERIFY2(!maps.readAll().contains("qico"), "Qt's icon plugin was loaded");
}

void TestIconFile::holdsTheFilesSizes()
{
    const QIcon icon = iconFromFile(veltrix::programIconPath());
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QIcon(veltrix::programIconPath()).availableSizes());
    // The sizes are also spelled out, so that both readers missing the same picture would not
    // pass.
    QCOMPARE(icon.availableSizes(),
             QList<QSize>({QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48),
                           QSize(64, 64), QSize(256, 256)}));
    // The window's icon: nothing larger than asked for, the rest as before.
    const QIcon small = iconFromFile(veltrix::programIconPath(), 64);
    QCOMPARE(small.availableSizes(),
             QList<QSize>({QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48),
                           QSize(64, 64)}));
    QCOMPARE(small.pixmap(QSize(48, 48)).toImage(), icon.pixmap(QSize(48, 48)).toImage());
    // A limit of 15 is below the smallest picture, 16, and leaves no size at all.
    QCOMPARE(iconFromFile(veltrix::programIconPath(), 15).availableSizes(), QList<QSize>());
}

void TestIconFile::picturesAreQtsOwn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::newRow("16, held") << QSize(16, 16) << QIcon::Normal;
    QTest::newRow("48, held") << QSize(48, 48) << QIcon::Normal;
    QTest::newRow("256, held") << QSize(256, 256) << QIcon::Normal;
    QTest::newRow("24, held") << QSize(24, 24) << QIcon::Normal;
    QTest::newRow("40, the 48 scaled down") << QSize(40, 40) << QIcon::Normal;
    QTest::newRow("100, the 256 scaled down") << QSize(100, 100) << QIcon::Normal;
    // A square picture fits into 40 x 20 as 20 x 20.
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
    // The ratio is given as 1.0, so that the result does not depend on the screen the test runs
    // on.
    const QImage got = ours.pixmap(size, 1.0, mode).toImage();
    const QImage want = qts.pixmap(size, 1.0, mode).toImage();
    QVERIFY(!want.isNull());
    QCOMPARE(got.size(), want.size());
    // Images of different formats are never equal, so both are brought to one format first.
    QCOMPARE(got.convertToFormat(QImage::Format_ARGB32),
             want.convertToFormat(QImage::Format_ARGB32));
}

void TestIconFile::bitmapsAreReadAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("format");
    const QByteArray icon = fileBytes(veltrix::programIconPath());
    for (int i = 0; i < 4; ++i)
        QTest::addRow("the program's icon, picture %d", i) << icon << i << QByteArray("ico");
    QTest::newRow("the hand cursor") << fileBytes(veltrix::handCursorPath()) << 0
                                     << QByteArray("cur");
    struct Kind
    {
        const char *name;
        int width, height, bits;
        quint32 coloursUsed;
        bool alpha;
    };
    // The sizes are picked for their edges. 33 pixels of 4 bits are 132 bits, padded to 20 bytes;
    // a short palette moves the start of the colour rows; 256 x 256 leaves both size bytes of the
    // directory at 0.
    const Kind kinds[] = {
        {"1 bit, 13 x 7 (rows padded)", 13, 7, 1, 0, false},
        {"4 bits, 33 x 5", 33, 5, 4, 0, false},
        {"4 bits, 9 x 9, 6 colours used", 9, 9, 4, 6, false},
        {"8 bits, 17 x 3", 17, 3, 8, 0, false},
        {"8 bits, 31 x 4, 200 colours used", 31, 4, 8, 200, false},
        {"24 bits, 5 x 6", 5, 6, 24, 0, false},
        {"32 bits with alpha, 7 x 3", 7, 3, 32, 0, true},
        {"32 bits, alpha all zero", 6, 4, 32, 0, false},
        {"4 bits, 256 x 256", 256, 256, 4, 0, false},
    };
    QTest::newRow("icon, PNG") << pngIconFile() << 0 << QByteArray("ico");
    quint32 seed = 1;
    for (const Kind &k : kinds) {
        QTest::addRow("icon, %s", k.name)
            << iconFile(1, k.width, k.height, k.bits, k.coloursUsed, k.alpha, seed++) << 0
            << QByteArray("ico");
    }
}

void TestIconFile::bitmapsAreReadAsQtReadsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, index);
    QFETCH(QByteArray, format);
    const QImage want = qtsPicture(bytes, index, format.constData());
    // Without this check two null pictures would compare as equal and the row would pass.
    QVERIFY(!want.isNull());
    const QImage got = iconPicture(bytes, index);
    QCOMPARE(got.size(), want.size());
    // Only Qt's picture is converted. Equality includes the format, so the reader itself has to
    // deliver premultiplied pixels.
    QCOMPARE(got, premultiplied(want));
}

void TestIconFile::cursorKeepsItsHotSpot()
{
    const QByteArray bytes = iconFile(2, 16, 16, 1, 0, false, 99);
    // value(0) gives a default entry when the list is empty, so a reader that finds nothing fails
    // the comparison instead of reaching past the list.
    QCOMPARE(toolkit::iconEntries(bytes).value(0).hotSpot, QPoint(3, 5));
    const QString path = QDir::temp().filePath(QStringLiteral("tst_iconfile.cur"));
    {
        // The file closes at the end of this scope, so its bytes are written out before the cursor
        // is read from the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const std::optional<QCursor> cursor = toolkit::cursorFromFile(path);
    // Removed before the checks, because a failed one returns at once and would leave the file
    // behind.
    QFile::remove(path);
    QVERIFY(cursor.has_value());
    QCOMPARE(cursor->hotSpot(), QPoint(3, 5));
    QCOMPARE(premultiplied(cursor->pixmap().toImage()), premultiplied(qtsPicture(bytes, 0, "cur")));
    QVERIFY(!toolkit::cursorFromFile(QStringLiteral(":/pictures/no such cursor.cur")));
}

void TestIconFile::damagedFilesGiveNoPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("listed"); // the directory still lists the picture
    // The undamaged file has 190 bytes: 22 of directory, 40 of header, 64 of palette, 32 of colour
    // rows and 32 of mask.
    const QByteArray good = iconFile(1, 8, 8, 4, 0, false, 7);
    // Overwrites bytes in a copy without changing its length, so the other offsets stay valid. The
    // parts give their length, since a zero byte would otherwise end the string.
    const auto with = [&](qsizetype at, QByteArray part) {
        return QByteArray(good).replace(at, part.size(), part);
    };
    const qsizetype dib = 22;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not an icon (type 3)") << with(2, QByteArray("\3\0", 2)) << false;
    QTest::newRow("directory cut short") << good.left(20) << false;
    // Two entries need 6 + 2 * 16 = 38 bytes, and only 30 are left.
    QTest::newRow("two entries, one written") << with(4, QByteArray("\2\0", 2)).left(30) << false;
    // Byte 18 is the entry's picture offset, which becomes 65535 in a file of 190 bytes. The
    // directory itself is intact, so the picture is still listed.
    QTest::newRow("picture past the end") << with(18, QByteArray("\xff\xff\0\0", 4)) << true;
    // Leaves 10 of the 32 bytes of colour rows.
    QTest::newRow("colour rows cut short") << good.left(dib + 40 + 64 + 10) << true;
    QTest::newRow("mask cut short") << good.left(good.size() - 1) << true;
    QTest::newRow("compressed") << with(dib + 16, QByteArray("\1\0\0\0", 4)) << true;
    QTest::newRow("3 bits a pixel") << with(dib + 14, QByteArray("\3\0", 2)) << true;
    QTest::newRow("no width") << with(dib + 4, QByteArray(4, '\0')) << true;
    QTest::newRow("a million wide") << with(dib + 4, QByteArray("\x40\x42\x0f\0", 4)) << true;
    // As a signed number these bytes are -16, the height of a bitmap stored from the top down.
    QTest::newRow("upside-down height") << with(dib + 8, QByteArray("\xf0\xff\xff\xff", 4))
                                        << true;
    // 17 colours, where 4 bits can number 16.
    QTest::newRow("more colours than 4 bits hold") << with(dib + 32, QByteArray("\x11\0\0\0", 4))
                                                   << true;
    QTest::newRow("header says 4 GB") << with(dib, QByteArray("\xff\xff\xff\xff", 4)) << true;
}

void TestIconFile::damagedFilesGiveNoPicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, listed);
    QCOMPARE(toolkit::iconEntries(bytes).size(), listed ? 1 : 0);
    QVERIFY(iconPicture(bytes, 0).isNull());
    // An index before or after the list has to give a null picture as well, whether or not the
    // directory lists one.
    QVERIFY(iconPicture(bytes, -1).isNull());
    QVERIFY(iconPicture(bytes, 1).isNull());
}

// Every cut of the shipped files and flips in their headers: no picture or a whole one, and
// never a read outside the bytes (the sanitizer build watches).
void TestIconFile::cutAndFlippedFilesAreSafe()
{
    for (const QString &path : {veltrix::programIconPath(), veltrix::handCursorPath()}) {
        const QByteArray whole = fileBytes(path);
        QVERIFY(!whole.isEmpty());
        // Each length below 400 is tried, where the headers lie, and after that one in 97, which
        // keeps the number of cuts small.
        for (qsizetype n = 0; n < whole.size(); n += n < 400 ? 1 : 97) {
            const QByteArray cut = whole.left(n);
            for (qsizetype i = 0; i < toolkit::iconEntries(cut).size(); ++i)
                (void)iconPicture(cut, i);
        }
        QRandomGenerator random(5);
        for (int round = 0; round < 2000; ++round) {
            QByteArray flipped = whole;
            // The flips fall in the first 120 bytes; the directory of the program icon's six
            // pictures takes 6 + 6 * 16 = 102 of them. Both files have to be at least 120 bytes
            // long, or the index would leave the array.
            for (int k = 0; k < 3; ++k)
                flipped[random.bounded(qsizetype(120))] = char(random.generate());
            const QList<toolkit::IconEntry> entries = toolkit::iconEntries(flipped);
            // A flipped count can make the list long, so no more than 8 entries are read in each
            // round.
            for (qsizetype i = 0; i < entries.size() && i < 8; ++i) {
                const QImage picture = iconPicture(flipped, i);
                // Whatever width a flipped header claims, a picture that is returned at all may be
                // at most 1024 wide.
                QVERIFY(picture.isNull() || picture.width() <= 1024);
            }
        }
    }
}

void TestIconFile::noPictureGivesANullIcon()
{
    // A missing file is reported by the null icon alone, as cursorFromFile() reports it by an
    // empty optional.
    QVERIFY(iconFromFile(QStringLiteral(":/pictures/no such icon.ico")).isNull());
}

QTEST_MAIN(TestIconFile)
#include "tst_iconfile.moc"
