// The program icon at every size, for the desktop's theme and in the Windows icon file, and the
// generator reproducing the icon files.

#include "resources/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString themeIcon(int size)
{
    return QDir(QStringLiteral(VELTRIX_ICONS_DIR))
        .filePath(QStringLiteral("veltrix-%1.png").arg(size));
}

// The colour of (x, y) in the 32-pixel helmet scaled to `size` without smoothing: every second
// pixel for 16, a clear border of 8 around it for 48, each pixel repeated for 64 and up.
QRgb scaledPixel(const QImage &helmet, int size, int x, int y)
{
    if (size == 16)
        return helmet.pixel(2 * x + 1, 2 * y + 1);
    if (size == 48) {
        const QPoint p(x - 8, y - 8);
        return QRect(0, 0, 32, 32).contains(p) ? helmet.pixel(p) : qRgba(0, 0, 0, 0);
    }
    const int factor = size / 32;
    return helmet.pixel(x / factor, y / factor);
}

// Fully clear pixels compare equal whatever colour they carry.
QRgb seen(QRgb c)
{
    return qAlpha(c) == 0 ? qRgba(0, 0, 0, 0) : c;
}

void compareScaled(const QImage &icon, const QImage &helmet, int size)
{
    QCOMPARE(icon.size(), QSize(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (seen(icon.pixel(x, y)) != seen(scaledPixel(helmet, size, x, y)))
                QFAIL(qPrintable(QStringLiteral("%1 px: pixel (%2, %3) is not the helmet's")
                                     .arg(size)
                                     .arg(x)
                                     .arg(y)));
}

// Where no whole factor fits (24 of 32), each pixel is the area it covers of the helmet,
// averaged in full colour: the clear share makes the alpha, the rest the colour. Compared
// premultiplied, as Qt gives it, where rounding moves no channel by more than one.
void compareAveraged(const QImage &image, const QImage &helmet, int size)
{
    const QImage icon = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(icon.size(), QSize(size, size));
    const double scale = double(helmet.width()) / size;
    const auto overlap = [scale](int d, int s) {
        return std::max(0.0, std::min((d + 1) * scale, s + 1.0) - std::max(d * scale, double(s)));
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double area = 0, alpha = 0, red = 0, green = 0, blue = 0;
            for (int v = 0; v < helmet.height(); ++v)
                for (int u = 0; u < helmet.width(); ++u) {
                    const double w = overlap(x, u) * overlap(y, v);
                    const QRgb c = helmet.pixel(u, v);
                    const double a = w * qAlpha(c);
                    area += w;
                    alpha += a;
                    red += a * qRed(c);
                    green += a * qGreen(c);
                    blue += a * qBlue(c);
                }
            const QRgb got = icon.pixel(x, y);
            const auto near = [](int a, double b) { return std::abs(a - b) <= 1.0; };
            const double opaque = 255 * area;
            const bool same = near(qAlpha(got), alpha / area) && near(qRed(got), red / opaque) &&
                              near(qGreen(got), green / opaque) && near(qBlue(got), blue / opaque);
            if (!same)
                QFAIL(qPrintable(QStringLiteral("%1 px: pixel (%2, %3) is not the helmet's average")
                                     .arg(size)
                                     .arg(x)
                                     .arg(y)));
        }
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void themeIcons_data();
    void themeIcons();
    void windowsIconHoldsEverySize();
    void generatorReproducesTheIcons();
};

void TestIcons::themeIcons_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%d px", size) << size;
}

// Each theme icon is the 32-pixel program icon, scaled by whole factors, never smoothed.
void TestIcons::themeIcons()
{
    QFETCH(int, size);
    const QImage helmet = argb(QImage(veltrix::programIconPngPath()));
    QCOMPARE(helmet.size(), QSize(32, 32));
    const QImage icon = argb(QImage(themeIcon(size)));
    QVERIFY2(!icon.isNull(), qPrintable(themeIcon(size)));
    compareScaled(icon, helmet, size);
}

// The Windows icon carries 16, 24, 32, 48, 64 and 256 pixels: the helmet scaled as the theme's
// PNGs are, and averaged down where no whole factor fits.
void TestIcons::windowsIconHoldsEverySize()
{
    const QImage helmet = argb(QImage(veltrix::programIconPngPath()));
    QImageReader reader(veltrix::programIconPath());
    QCOMPARE(reader.imageCount(), 6);
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = argb(reader.read());
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        sizes << image.width();
        if (image.width() == 24)
            compareAveraged(image, helmet, image.width());
        else
            compareScaled(image, helmet, image.width());
    }
    QCOMPARE(sizes, QList<int>({16, 24, 32, 48, 64, 256}));
}

void TestIcons::generatorReproducesTheIcons()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess gen;
    gen.start(QStringLiteral(VELTRIX_PICTUREGEN),
              {out.filePath(QStringLiteral("pictures")), QStringLiteral("--icons"),
               out.filePath(QStringLiteral("icons"))});
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0,
             gen.readAllStandardError().constData());
    const QDir drawn(out.filePath(QStringLiteral("icons")));
    const QDir committed(QStringLiteral(VELTRIX_ICONS_DIR));
    QCOMPARE(committed.entryList(QDir::Files, QDir::Name),
             drawn.entryList(QDir::Files, QDir::Name));
    for (const QString &name : drawn.entryList(QDir::Files)) {
        QFile a(drawn.filePath(name)), c(committed.filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == c.readAll(), qPrintable(name + QStringLiteral(" differs")));
    }
}

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
