// The Image control and the ImageList: stretching, XOR and edits of the picture, clicks, and
// drawing through the mask.

#include "toolkit/Image.h"
#include "toolkit/ImageList.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>

using namespace toolkit;

namespace {

const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);

QImage twoByTwo()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(10, 20, 30));
    image.setPixel(1, 0, qRgb(200, 0, 0));
    image.setPixel(0, 1, qRgb(0, 200, 0));
    image.setPixel(1, 1, qRgb(0, 0, 200));
    return image;
}

// Picture `index` of `list` drawn at (x, y) on a red canvas of `size`.
QImage drawnOnRed(const ImageList &list, QSize size, int x, int y, int index)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(kRed);
    QPainter painter(&canvas);
    list.draw(painter, x, y, index);
    return canvas;
}

// A palette picture of the title's size: rows of varied pixels, a transparent entry among them;
// with a margin, see-through all around that (as the title's halves are at one side).
QImage tallPalettePicture(bool margin = false)
{
    QImage picture(289, 300, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 255 - i * 16, (i * 77) % 256));
    table[5] = 0; // see-through
    picture.setColorTable(table);
    QRandomGenerator random(42);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.scanLine(y)[x] = uchar(random.bounded(16));
    if (margin) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (x < 13 || x > 250 || y < 7 || y > 281)
                    picture.scanLine(y)[x] = 5;
    }
    return picture;
}

} // namespace

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void pictureIsStretchedWithoutSmoothing();
    void xorGivesTheSamePixelsInEitherForm();
    void editingChangesThePictureInPlace();
    void palettePictureIsKeptUntilEdited();
    void clickIsLeftPressAndReleaseOver();
    void doubleClickClicksOnce();
    void imageListDrawsThroughTheMask();
    void imageListCutsWideBitmaps();
    void imageListDrawsTallPicturesAsOneDraw_data();
    void imageListDrawsTallPicturesAsOneDraw();
    void imageListDrawsOnThePaintingThread();
};

void TestImage::pictureIsStretchedWithoutSmoothing()
{
    Image image(nullptr, QStringLiteral("ImgBTie"));
    image.resize(6, 4);
    image.setPicture(twoByTwo());
    QCOMPARE(image.picture().format(), QImage::Format_RGB32);
    const QImage shown = image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(shown.pixel(x, y), twoByTwo().pixel(x / 3, y / 2));
}

// A 16-colour picture is held in its palette form, a quarter of the memory of 32 bits, and
// shows the same; an edit turns it into one a painter can change.
void TestImage::palettePictureIsKeptUntilEdited()
{
    QImage palette = twoByTwo().convertToFormat(QImage::Format_Indexed8);
    QCOMPARE(palette.format(), QImage::Format_Indexed8);
    Image image;
    image.resize(2, 2);
    image.setPicture(palette);
    QCOMPARE(image.picture().format(), QImage::Format_Indexed8);
    QCOMPARE(image.grab().toImage().convertToFormat(QImage::Format_RGB32),
             palette.convertToFormat(QImage::Format_RGB32));
    image.editPicture([](QImage &picture) { picture.setPixel(0, 0, qRgb(1, 2, 3)); });
    QCOMPARE(image.picture().format(), QImage::Format_RGB32);
    QCOMPARE(image.picture().pixel(0, 0), qRgb(1, 2, 3));
    QCOMPARE(image.picture().pixel(1, 1), palette.pixel(1, 1));
}

// A XOR with a colour: the same pixels whether the picture is a palette one (which it stays) or
// not, and the picture back after a second one.
void TestImage::xorGivesTheSamePixelsInEitherForm()
{
    QImage palette(7, 5, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 255 - i * 9, (i * 53) & 0xFF));
    palette.setColorTable(table);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            palette.setPixel(x, y, uint((x * 3 + y * 5) % 16));
    const QImage plain = palette.convertToFormat(QImage::Format_RGB32);
    for (const QColor &colour : {QColor(0, 0, 128), QColor(0, 128, 128)}) {
        QImage want = plain;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                want.setPixel(x, y, plain.pixel(x, y) ^ (colour.rgb() & RGB_MASK));
        Image kept, edited;
        kept.resize(7, 5);
        edited.resize(7, 5);
        kept.setPicture(palette);
        edited.setPicture(plain);
        kept.xorPicture(colour);
        edited.xorPicture(colour);
        QCOMPARE(kept.picture().format(), QImage::Format_Indexed8);
        QCOMPARE(kept.picture().convertToFormat(QImage::Format_RGB32), want);
        QCOMPARE(edited.picture(), want);
        QCOMPARE(kept.grab().toImage().convertToFormat(QImage::Format_RGB32),
                 edited.grab().toImage().convertToFormat(QImage::Format_RGB32));
        kept.xorPicture(colour);
        QCOMPARE(kept.picture().convertToFormat(QImage::Format_RGB32), plain);
    }
}

void TestImage::editingChangesThePictureInPlace()
{
    Image image;
    image.resize(2, 2);
    image.setPicture(twoByTwo());
    const QImage before = image.picture();
    const auto tint = [](QImage &picture) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(picture.rect(), QColor(0, 0, 128));
    };
    image.editPicture(tint);
    QCOMPARE(image.picture().pixel(1, 1), qRgb(0, 0, 200 ^ 128));
    QCOMPARE(image.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(1, 1),
             qRgb(0, 0, 200 ^ 128));
    image.editPicture(tint);
    QCOMPARE(image.picture(), before);

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, image.editPicture([](QImage &picture) {
        picture.fill(Qt::white);
        throw std::runtime_error("half done");
    }));
    QCOMPARE(image.picture(), before);
}

void TestImage::clickIsLeftPressAndReleaseOver()
{
    Image image(nullptr, QStringLiteral("ImgIGold"));
    image.resize(102, 39);
    QList<QObject *> clicks;
    image.onClick = [&](QObject *sender) { clicks.append(sender); };

    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(clicks, QList<QObject *>{&image});
    QTest::mouseClick(&image, Qt::RightButton, {}, QPoint(50, 20));
    QTest::mouseClick(&image, Qt::MiddleButton, {}, QPoint(50, 20));
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(150, 20)); // released elsewhere
    QTest::mousePress(&image, Qt::RightButton, {}, QPoint(50, 20));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(50, 20)); // no left press before
    QTest::mouseRelease(&image, Qt::RightButton, {}, QPoint(50, 20));
    QCOMPARE(clicks.size(), 1);
}

void TestImage::doubleClickClicksOnce()
{
    Image image;
    image.resize(44, 47);
    int clicks = 0;
    image.onClick = [&](QObject *) { ++clicks; };
    // What Qt delivers for a double click.
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 1);
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 2);
}

void TestImage::imageListDrawsThroughTheMask()
{
    // A 4-bit picture as the door halves come: palette with blue where the other half shows.
    QImage half(3, 2, QImage::Format_RGB32);
    half.fill(kBlue);
    half.setPixel(0, 0, qRgb(0, 0, 254)); // nearly blue is no mask colour
    half.setPixel(2, 1, qRgb(255, 255, 0));
    ImageList list(nullptr, QStringLiteral("ImgListIntro"));
    list.setImageSize(QSize(3, 2));
    QCOMPARE(list.addMasked(half.convertToFormat(QImage::Format_Indexed8), QColor(kBlue)), 0);
    QCOMPARE(list.addMasked(half, QColor(kBlue)), 1);
    QCOMPARE(list.count(), 2);

    QImage canvas = drawnOnRed(list, QSize(5, 4), 1, 1, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            QRgb want = kRed;
            if (x == 1 && y == 1)
                want = qRgb(0, 0, 254);
            else if (x == 3 && y == 2)
                want = qRgb(255, 255, 0);
            QCOMPARE(canvas.pixel(x, y), want);
        }
    }
    QPainter painter(&canvas);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.draw(painter, 0, 0, 2));
}

void TestImage::imageListCutsWideBitmaps()
{
    QImage strip(6, 2, QImage::Format_RGB32);
    strip.fill(Qt::black);
    strip.setPixel(4, 0, qRgb(1, 2, 3));
    ImageList list;
    list.setImageSize(QSize(3, 2));
    QCOMPARE(list.addMasked(strip, QColor(kBlue)), 0);
    QCOMPARE(list.count(), 2);
    QCOMPARE(drawnOnRed(list, QSize(3, 2), 0, 0, 1).pixel(1, 0), qRgb(1, 2, 3));

    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             list.addMasked(QImage(2, 2, QImage::Format_RGB32), QColor(kBlue)));
    QCOMPARE(list.count(), 2);
}

// The intro's halves are drawn in bands; each device pixel shows what one draw of the whole
// picture shows, at every scale a screen may have and wherever the half has slid to.
void TestImage::imageListDrawsTallPicturesAsOneDraw_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("margin");
    QTest::newRow("1x, at the origin") << 1.0 << QPoint(0, 0) << false;
    QTest::newRow("1x, slid out to the left") << 1.0 << QPoint(-123, 0) << false;
    QTest::newRow("1x, lower and to the right") << 1.0 << QPoint(211, 7) << false;
    QTest::newRow("1.25x") << 1.25 << QPoint(-40, 0) << false;
    QTest::newRow("1.25x, odd column out to the left") << 1.25 << QPoint(-41, 3) << false;
    QTest::newRow("1x, all but a column out to the right") << 1.0 << QPoint(399, 0) << false;
    QTest::newRow("1x, out of sight") << 1.0 << QPoint(400, 0) << false;
    QTest::newRow("1.5x") << 1.5 << QPoint(111, 0) << false;
    QTest::newRow("1.5x, odd row") << 1.5 << QPoint(3, 1) << false;
    QTest::newRow("1.75x") << 1.75 << QPoint(-17, 0) << false;
    QTest::newRow("2x") << 2.0 << QPoint(-200, 0) << false;
    QTest::newRow("3x") << 3.0 << QPoint(5, 2) << false;
    QTest::newRow("1.1x") << 1.1 << QPoint(9, 0) << false;
    QTest::newRow("margin, 1x") << 1.0 << QPoint(-20, 0) << true;
    QTest::newRow("margin, 1.25x") << 1.25 << QPoint(-41, 1) << true;
    QTest::newRow("margin, 1.5x") << 1.5 << QPoint(111, 0) << true;
    QTest::newRow("margin, 1.75x") << 1.75 << QPoint(3, 3) << true;
    QTest::newRow("margin, 2x") << 2.0 << QPoint(-77, 0) << true;
}

void TestImage::imageListDrawsTallPicturesAsOneDraw()
{
    QFETCH(qreal, scale);
    QFETCH(QPoint, at);
    QFETCH(bool, margin);
    const QImage picture = tallPalettePicture(margin);
    ImageList list;
    list.setImageSize(picture.size());
    list.addMasked(picture, QColor(picture.colorTable().at(5) | 0xFF000000u));

    const QSize canvasSize(qCeil(400 * scale), qCeil(300 * scale));
    QImage banded(canvasSize, QImage::Format_RGB32);
    banded.fill(kRed);
    QImage whole = banded;
    {
        QPainter painter(&banded);
        painter.scale(scale, scale);
        list.draw(painter, at.x(), at.y(), 0);
    }
    {
        QPainter painter(&whole);
        painter.scale(scale, scale);
        painter.drawImage(at, picture);
    }
    QCOMPARE(banded, whole);
    QImage untouched(canvasSize, QImage::Format_RGB32);
    untouched.fill(kRed);
    QCOMPARE(banded == untouched, at.x() >= 400); // drawn where it shows
}

// Qt's raster engine may split a tall draw over its thread pool and wait for the pieces. With
// the pool's one thread held here, such a draw would wait until the holder gives up; drawn where
// the painting is, it never waits.
void TestImage::imageListDrawsOnThePaintingThread()
{
    const QImage picture = tallPalettePicture();
    ImageList list;
    list.setImageSize(picture.size());
    list.addMasked(picture, QColor(picture.colorTable().at(5) | 0xFF000000u));

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore release;
    QSemaphore holding;
    std::atomic<bool> gaveUp = false;
    pool->start([&] {
        holding.release();
        // Bounded, so that a draw that waits for the pool ends, and the test with it.
        gaveUp = !release.tryAcquire(1, 20000);
    });
    holding.acquire();
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(kRed);
    {
        QPainter painter(&canvas);
        list.draw(painter, 0, 0, 0);
    }
    release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    QVERIFY2(!gaveUp, "the draw waited for the thread pool");
}

QTEST_MAIN(TestImage)
#include "tst_image.moc"
