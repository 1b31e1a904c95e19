// The embedded pictures, cursor and icon: their formats, how they fit the window and each other,
// the generator reproducing them, and their reading after their memory is released.

#include "resources/Pictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QResource>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QRgb blue = qRgb(0, 0, 255);
const QRgb lime = qRgb(0, 255, 0);
const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
const QRgb aqua = qRgb(0, 255, 255);
const QRgb olive = qRgb(128, 128, 0);

QByteArray resourceBytes(const QString &name)
{
    QFile f(QStringLiteral(":/pictures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QImage picture(const QString &name)
{
    return QImage(QStringLiteral(":/pictures/") + name);
}

QImage bitmap(const char *holder)
{
    return QImage(veltrix::picturePath(QString::fromLatin1(holder)));
}

quint32 le(const QByteArray &b, int at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Window pixel (x, y) of a title half drawn at `left`: opaque unless pure blue or outside.
bool opaqueAt(const QImage &half, int left, int x, int y)
{
    const int hx = x - left;
    return hx >= 0 && hx < half.width() && half.pixel(hx, y) != blue;
}

// Rows where black runs along the whole stretch from `from` to `to` (inclusive).
QList<int> fullBlackRows(const QImage &img, int from, int to)
{
    QList<int> rows;
    for (int y = 0; y < img.height(); ++y) {
        bool full = true;
        for (int x = from; x <= to && full; ++x)
            full = img.pixel(x, y) == black;
        if (full)
            rows << y;
    }
    return rows;
}

// Columns with black on every row strictly between `top` and `bottom`, but for up to two
// rows at each end (rounded corners).
QList<int> verticalLines(const QImage &img, int top, int bottom)
{
    QList<int> cols;
    for (int x = 0; x < img.width(); ++x) {
        int n = 0;
        for (int y = top + 1; y < bottom; ++y)
            n += img.pixel(x, y) == black ? 1 : 0;
        if (n >= bottom - top - 1 - 4)
            cols << x;
    }
    return cols;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void bitmapFormat_data();
    void bitmapFormat();
    void titleHalvesInterlock();
    void buttonsDrawOneFrame();
    void arrowsAreOpaqueButTheirCorner();
    void cornerRingLiesUnderTheWebCircle();
    void handCursor();
    void programIcon();
    void generatorReproducesTheFiles();
    void releasedFilesStayReadable();
};

void TestPictures::bitmapFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("onBlack");
    auto row = [](const char *name, int w, int h, int colours, bool onBlack) {
        QTest::newRow(name) << QString::fromLatin1(name) + QStringLiteral(".bmp") << w << h
                            << colours << onBlack;
    };
    row("ImgLeft", 289, 300, 16, false);
    row("ImgRight", 289, 300, 16, false);
    for (const char *m : {"ImgMGold", "ImgMSilver", "ImgMBronze"})
        row(m, 39, 38, 16, true);
    row("ImgCheck", 27, 30, 4, true);
    for (const char *b :
         {"ImgAwards", "ImgCodes", "BitBtnOpen", "BitBtnSave", "BitBtnSaveAs", "BitBtnQuit"})
        row(b, 56, 27, 3, false);
    row("SpdBtnMisnL", 23, 23, 4, false);
    row("SpdBtnMisnR", 23, 23, 4, false);
    row("SpdBtnCorner", 99, 94, 2, false);
    for (const char *u :
         {"ImgBShieldA", "ImgBClusterS", "ImgBMissileS", "ImgBTorpedoS", "ImgBBombA",
          "ImgBMissileA", "ImgBTorpedoA", "ImgBLaserA", "ImgBTie", "ImgBFalcon"})
        row(u, 44, 47, 16, true);
    for (const char *i : {"ImgIGold", "ImgISilver", "ImgIBronze"})
        row(i, 102, 39, 16, true);
}

// Uncompressed 4-bit palette BMPs of the stated size whose colour table holds exactly the
// stated number of distinct colours, each of them used.
void TestPictures::bitmapFormat()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colours);
    QFETCH(bool, onBlack);

    const QByteArray b = resourceBytes(file);
    QVERIFY2(b.size() > 54, qPrintable(file));
    QCOMPARE(b.left(2), QByteArray("BM"));
    QCOMPARE(int(le(b, 2, 4)), int(b.size()));
    QCOMPARE(le(b, 14, 4), 40u); // BITMAPINFOHEADER
    QCOMPARE(int(le(b, 18, 4)), width);
    QCOMPARE(int(le(b, 22, 4)), height);
    QCOMPARE(le(b, 28, 2), 4u); // bits per pixel
    QCOMPARE(le(b, 30, 4), 0u); // no compression
    QCOMPARE(int(le(b, 46, 4)), colours);
    QCOMPARE(int(le(b, 10, 4)), 14 + 40 + 4 * colours);
    QCOMPARE(int(b.size()), 14 + 40 + 4 * colours + (width * 4 + 31) / 32 * 4 * height);

    const QImage img = picture(file);
    QCOMPARE(img.size(), QSize(width, height));
    QCOMPARE(img.format(), QImage::Format_Indexed8);
    QCOMPARE(img.colorCount(), colours);
    const QList<QRgb> table = img.colorTable();
    QCOMPARE(QSet<QRgb>(table.begin(), table.end()).size(), colours);
    QSet<int> used;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            used.insert(img.pixelIndex(x, y));
    QCOMPARE(used.size(), colours);
    if (onBlack) {
        for (const QPoint &corner : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1),
                                     QPoint(width - 1, height - 1)})
            QCOMPARE(img.pixel(corner), black);
    }
}

// Drawn at x 0 and x 111 the halves cover the 400 x 300 window, each pure blue exactly where
// the other shows, meeting on a stepped seam between x 111 and x 197 with a narrow overlap in
// which both show the same colour.
void TestPictures::titleHalvesInterlock()
{
    const QImage left = bitmap("ImgLeft");
    const QImage right = bitmap("ImgRight");
    QCOMPARE(left.size(), QSize(289, 300));
    QCOMPARE(right.size(), QSize(289, 300));
    QVERIFY(left.colorTable().contains(blue));
    QVERIFY(right.colorTable().contains(blue));

    int overlap = 0;
    QSet<int> seamColumns;
    for (int y = 0; y < 300; ++y) {
        int leftEnd = 0; // first window column the left half leaves blue
        while (leftEnd < 289 && opaqueAt(left, 0, leftEnd, y))
            ++leftEnd;
        int rightStart = 111; // first window column the right half shows
        while (rightStart < 400 && !opaqueAt(right, 111, rightStart, y))
            ++rightStart;
        for (int x = 0; x < 400; ++x) {
            const bool l = opaqueAt(left, 0, x, y);
            const bool r = opaqueAt(right, 111, x, y);
            QVERIFY2(l || r, qPrintable(QStringLiteral("uncovered at %1, %2").arg(x).arg(y)));
            QCOMPARE(l, x < leftEnd);     // the left half is one piece from x 0
            QCOMPARE(r, x >= rightStart); // the right half one piece to x 399
            if (l && r) {
                ++overlap;
                QCOMPARE(left.pixel(x, y), right.pixel(x - 111, y));
            }
        }
        QVERIFY2(rightStart >= 111 && leftEnd <= 197,
                 qPrintable(QStringLiteral("seam outside x 111-197 in row %1").arg(y)));
        seamColumns.insert(leftEnd);
    }
    QVERIFY2(overlap > 0 && overlap <= 500, qPrintable(QString::number(overlap)));
    QVERIFY(seamColumns.size() >= 2); // stepped, not straight
}

// Every button picture has its bottom-left pixel lime and the frame lines on the same two
// rows, running edge to edge; only OPEN carries the frame's left end and only QUIT its right.
void TestPictures::buttonsDrawOneFrame()
{
    QList<int> frameRows;
    const struct
    {
        const char *file;
        bool leftEnd, rightEnd;
    } buttons[] = {{"BitBtnOpen", true, false},    {"BitBtnSave", false, false},
                   {"BitBtnSaveAs", false, false}, {"ImgAwards", false, false},
                   {"ImgCodes", false, false},     {"BitBtnQuit", false, true}};
    for (const auto &b : buttons) {
        const QImage img = bitmap(b.file);
        const QList<QRgb> table = img.colorTable();
        QCOMPARE(QSet<QRgb>(table.begin(), table.end()), (QSet<QRgb>{white, lime, black}));
        QCOMPARE(img.pixel(0, img.height() - 1), lime);
        // The frame's long lines: black over the whole width, or up to the end they carry.
        const int from = b.leftEnd ? 8 : 0;
        const int to = b.rightEnd ? img.width() - 9 : img.width() - 1;
        const QList<int> rows = fullBlackRows(img, from, to);
        QCOMPARE(rows.size(), 2);
        if (frameRows.isEmpty())
            frameRows = rows;
        QCOMPARE(rows, frameRows);
        const QList<int> ends = verticalLines(img, rows[0], rows[1]);
        QCOMPARE(ends.size(), (b.leftEnd ? 1 : 0) + (b.rightEnd ? 1 : 0));
        if (b.leftEnd)
            QVERIFY(ends.first() < 8);
        if (b.rightEnd)
            QVERIFY(ends.last() >= img.width() - 8);
        // The word lies inside the frame.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == black && (y < rows[0] || y > rows[1]))
                    QFAIL(qPrintable(
                        QStringLiteral("%1: black outside the frame").arg(QLatin1String(b.file))));
    }
}

// Aqua frame and triangle on black; the one olive pixel is the bottom-left corner; the two
// arrows are mirror images pointing left and right.
void TestPictures::arrowsAreOpaqueButTheirCorner()
{
    const QImage l = bitmap("SpdBtnMisnL");
    const QImage r = bitmap("SpdBtnMisnR");
    for (const QImage &img : {l, r}) {
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 23; ++x) {
                const bool corner = x == 0 && y == 22;
                QCOMPARE(img.pixel(x, y) == olive, corner);
                if (!corner && (x == 0 || y == 0 || x == 22 || y == 22))
                    QCOMPARE(img.pixel(x, y), aqua);
            }
        QCOMPARE(img.pixel(11, 2), black);
    }
    for (int y = 0; y < 23; ++y)
        for (int x = 1; x < 22; ++x)
            QCOMPARE(l.pixel(x, y), r.pixel(22 - x, y));
    // The left arrow's widest column (its base) lies right of its tip.
    auto aquaInColumn = [&](int x) {
        int n = 0;
        for (int y = 1; y < 22; ++y)
            n += l.pixel(x, y) != black ? 1 : 0;
        return n;
    };
    int tip = -1, base = -1;
    for (int x = 1; x < 22; ++x) {
        if (aquaInColumn(x) > 0 && tip < 0)
            tip = x;
        if (base < 0 || aquaInColumn(x) > aquaInColumn(base))
            base = x;
    }
    QVERIFY(tip >= 0 && base > tip);
}

// The emblem stands on SpdBtnCorner (panel (294, 2), 101 x 96) where the button puts its
// picture, ((101 - 99 + 1) / 2, (96 - 94 + 1) / 2): its top-left at panel (295, 3). ShpWeb, 13 x 13
// at panel (338, 61), then has its centre over emblem pixel (49, 64): the small ring's hole must
// be centred there.
void TestPictures::cornerRingLiesUnderTheWebCircle()
{
    const QImage img = bitmap("SpdBtnCorner");
    QCOMPARE(img.pixel(0, img.height() - 1), lime);
    const int placedX = 294 + (101 - 99 + 1) / 2, placedY = 2 + (96 - 94 + 1) / 2;
    const QPoint centre(338 + 6 - placedX, 61 + 6 - placedY);
    QCOMPARE(centre, QPoint(49, 64));
    QCOMPARE(img.pixel(centre), lime);
    // Flood the ring's hole from the centre; it must stay inside the circle's square.
    const QRect square(centre - QPoint(6, 6), QSize(13, 13));
    QSet<quint64> seen;
    std::vector<QPoint> todo{centre};
    QRect hole(centre, QSize(1, 1));
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        const quint64 key = quint64(p.x()) << 32 | quint64(p.y());
        if (seen.contains(key) || img.pixel(p) != lime)
            continue;
        QVERIFY2(square.adjusted(1, 1, -1, -1).contains(p), "the ring is not closed");
        seen.insert(key);
        hole |= QRect(p, QSize(1, 1));
        for (const QPoint &d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            todo.push_back(p + d);
    }
    QCOMPARE(hole.left() + hole.right(), 2 * centre.x());
    QCOMPARE(hole.top() + hole.bottom(), 2 * centre.y());
}

// A 32 x 32 monochrome cursor with AND mask and hot spot (0, 0): a hand in the top-left 15 x 22
// pixels, white inside a black outline, the fingertip's outline at columns 3 and 4 of row 0.
void TestPictures::handCursor()
{
    const QByteArray b = resourceBytes(QStringLiteral("MS_HAND.cur"));
    QVERIFY(b.size() > 22);
    QCOMPARE(le(b, 0, 2), 0u);
    QCOMPARE(le(b, 2, 2), 2u); // cursor
    QCOMPARE(le(b, 4, 2), 1u);
    QCOMPARE(quint8(b[6]), quint8(32));
    QCOMPARE(quint8(b[7]), quint8(32));
    QCOMPARE(le(b, 10, 2), 0u); // hot spot x
    QCOMPARE(le(b, 12, 2), 0u); // hot spot y
    const int at = int(le(b, 18, 4));
    QCOMPARE(int(le(b, 14, 4)), b.size() - at);
    QCOMPARE(le(b, at, 4), 40u);
    QCOMPARE(le(b, at + 4, 4), 32u);
    QCOMPARE(le(b, at + 8, 4), 64u); // image and mask
    QCOMPARE(le(b, at + 14, 2), 1u); // monochrome
    const int xorAt = at + 40 + 8, andAt = xorAt + 128;
    QCOMPARE(b.size(), andAt + 128);
    auto bit = [&](int base, int x, int y) {
        const int row = base + (31 - y) * 4;
        return (quint8(b[row + x / 8]) >> (7 - x % 8)) & 1;
    };
    // Colour table: 0 black, 1 white.
    QCOMPARE(le(b, at + 40, 4), 0u);
    QCOMPARE(le(b, at + 44, 3), 0xFFFFFFu);
    QRect box;
    int whites = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool shown = bit(andAt, x, y) == 0;
            if (!shown) {
                QCOMPARE(bit(xorAt, x, y), 0); // transparent, not inverted
                continue;
            }
            box |= QRect(x, y, 1, 1);
            if (bit(xorAt, x, y) == 1) {
                ++whites;
                for (const QPoint &d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                    QVERIFY2(bit(andAt, x + d.x(), y + d.y()) == 0, "white touches the screen");
            }
        }
    QCOMPARE(box, QRect(0, 0, 15, 22));
    QVERIFY(whites > 60);
    for (int x = 0; x < 32; ++x)
        QCOMPARE(bit(andAt, x, 0) == 0, x == 3 || x == 4);
    QCOMPARE(bit(xorAt, 3, 0), 0);

    // Qt reads it (through its ico plugin) as the program will.
    const QImage img = QImage(veltrix::handCursorPath());
    QCOMPARE(img.size(), QSize(32, 32));
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    QCOMPARE(img.pixel(3, 0), qRgba(0, 0, 0, 255));
    QCOMPARE(img.pixel(3, 1), qRgba(255, 255, 255, 255));
}

// An icon of 32-bit images with alpha and AND masks, the largest stored as PNG; the 32 x 32 one
// the same picture as the PNG for the desktop entry.
void TestPictures::programIcon()
{
    const QByteArray b = resourceBytes(QStringLiteral("MAINICON.ico"));
    QVERIFY(b.size() > 22);
    QCOMPARE(le(b, 2, 2), 1u); // icon
    const int count = int(le(b, 4, 2));
    QVERIFY(count >= 1);
    int index32 = -1;
    for (int i = 0; i < count; ++i) {
        const int entry = 6 + 16 * i;
        const int size = quint8(b[entry]) == 0 ? 256 : quint8(b[entry]);
        QCOMPARE(quint8(b[entry + 1]), quint8(b[entry]));
        QCOMPARE(quint8(b[entry + 2]), quint8(0)); // no colour table
        QCOMPARE(le(b, entry + 4, 2), 1u);          // planes
        QCOMPARE(le(b, entry + 6, 2), 32u);         // bits a pixel
        const int at = int(le(b, entry + 12, 4));
        const int bytes = int(le(b, entry + 8, 4));
        QVERIFY(at + bytes <= b.size());
        if (size == 256) {
            QVERIFY(b.mid(at, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
            const QImage png = QImage::fromData(b.mid(at, bytes), "png");
            QCOMPARE(png.size(), QSize(256, 256));
            QVERIFY(png.hasAlphaChannel());
            continue;
        }
        QCOMPARE(le(b, at + 8, 4), quint32(2 * size));
        QCOMPARE(le(b, at + 14, 2), 32u);
        QCOMPARE(bytes, 40 + size * size * 4 + size * ((size + 31) / 32) * 4);
        if (size == 32)
            index32 = i;
    }
    QVERIFY(index32 >= 0);

    QImageReader reader(veltrix::programIconPath());
    QVERIFY(reader.jumpToImage(index32));
    const QImage ico = reader.read().convertToFormat(QImage::Format_ARGB32);
    const QImage png = QImage(veltrix::programIconPngPath()).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(ico.size(), QSize(32, 32));
    QCOMPARE(png, ico);
    QSet<QRgb> colours;
    int clear = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb c = ico.pixel(x, y);
            QVERIFY(qAlpha(c) == 0 || qAlpha(c) == 255);
            if (qAlpha(c) == 0)
                ++clear;
            else
                colours.insert(c);
        }
    QCOMPARE(qAlpha(ico.pixel(0, 0)), 0);
    QVERIFY(clear > 50 && clear < 32 * 32 - 300);
    QVERIFY(colours.size() <= 16); // the 32 x 32 picture is the palette art itself
}

// The committed files are exactly what the generator draws, and all of them are embedded.
void TestPictures::generatorReproducesTheFiles()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess gen;
    gen.start(QStringLiteral(VELTRIX_PICTUREGEN), {out.path()});
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0,
             gen.readAllStandardError().constData());

    const QStringList drawn = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    const QStringList committed =
        QDir(QStringLiteral(VELTRIX_PICTURES_DIR)).entryList(QDir::Files, QDir::Name);
    const QStringList embedded =
        QDir(QStringLiteral(":/pictures")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(committed, drawn);
    QCOMPARE(embedded, drawn);
    for (const QString &name : drawn) {
        QFile a(out.filePath(name)), c(QDir(QStringLiteral(VELTRIX_PICTURES_DIR)).filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
        const QByteArray committedBytes = c.readAll();
        QVERIFY2(a.readAll() == committedBytes, qPrintable(name + QStringLiteral(" differs")));
        QVERIFY2(resourceBytes(name) == committedBytes,
                 qPrintable(name + QStringLiteral(" is embedded in an older version")));
    }
}

#ifdef __linux__
namespace {

// Resident kilobytes of the mapping of this process that holds `address`, from smaps.
qint64 residentKbAt(quintptr address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("Rss")) {
            bool okFrom = false, okTo = false;
            const quintptr from = line.left(dash).toULongLong(&okFrom, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&okTo, 16);
            if (okFrom && okTo) {
                inside = from <= address && address < to;
                continue;
            }
        }
        if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace
#endif

// Once released, every embedded file reads as before; on Linux their pages have left memory.
void TestPictures::releasedFilesStayReadable()
{
    QMap<QString, QByteArray> digests;
    quintptr first = ~quintptr(0), end = 0;
    QDirIterator files(QStringLiteral(":/pictures"), QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        const QResource file(path);
        QVERIFY(file.data());
        first = std::min(first, reinterpret_cast<quintptr>(file.data()));
        end = std::max(end, reinterpret_cast<quintptr>(file.data()) + quintptr(file.size()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        digests[path] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QVERIFY(digests.size() > 20);
#ifdef __linux__
    const qint64 before = residentKbAt(first);
    QVERIFY(before > 0);
#endif
    veltrix::releaseEmbeddedFiles();
#ifdef __linux__
    // The whole pages strictly inside the files' span.
    const qint64 inner = qint64((end & ~quintptr(4095)) - ((first + 4095) & ~quintptr(4095))) / 1024;
    const qint64 after = residentKbAt(first);
    QVERIFY2(before - after >= inner - 8,
             qPrintable(QStringLiteral("resident %1 KB before, %2 KB after; the files span %3 KB")
                            .arg(before).arg(after).arg(inner)));
#endif
    for (auto it = digests.cbegin(); it != digests.cend(); ++it) {
        QFile f(it.key());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), it.value());
    }
    QVERIFY(!bitmap("ImgLeft").isNull());
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
