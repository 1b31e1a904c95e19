// The painted controls: bevels' rims, shapes, labels' text, and window controls lying above
// painted ones.

#include "toolkit/Bevel.h"
#include "toolkit/BitBtn.h"
#include "toolkit/Classic3D.h"
#include "toolkit/Control.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Shape.h"
#include "toolkit/StringGrid.h"

#include <QTest>

#include <cmath>

using namespace toolkit;

namespace {

// Each test sets up a control, renders it off screen through render() and checks the pixels
// against values worked out apart from the control's own painting. Rims are compared as whole
// images with text patterns that rim() stretches to the control's size, shapes and label text
// pixel by pixel or by their inked area. The expected colours below carry alpha, so a pixel left
// unpainted can be told from one painted black. The last test builds a panel of mixed children and
// checks their order as well as the picture it leads to.
const QRgb kShadow = classic::kButtonShadow | 0xFF000000u;
// Full alpha is OR-ed into both rim colours because pixel() on an ARGB32 image returns the alpha
// byte too, and a painted pixel reads back as opaque.
const QRgb kHighlight = classic::kButtonHighlight | 0xFF000000u;
const QRgb kClear = 0;

// The control alone, on a transparent canvas: what it leaves unpainted stays clear.
QImage render(QWidget &widget)
{
    // The image takes the widget's size at this moment, so a test has to resize the control before
    // it calls render().
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed. With DrawWindowBackground, which is in the default flags, the
    // widget's background could be filled in and no pixel would be left clear.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Images of different formats never compare equal, so the result gets the same ARGB32 format
    // as the images made by rim().
    return image.convertToFormat(QImage::Format_ARGB32);
}

// QRect's right() and bottom() are the last pixels inside: for QRect(0, 0, 7, 5) the outline is x
// = 0 or 6 and y = 0 or 4. The contains() test keeps out points that merely lie in line with an
// edge.
bool onOutline(int x, int y, const QRect &r)
{
    return r.contains(x, y) && (x == r.left() || x == r.right() || y == r.top() || y == r.bottom());
}

// A rim written out as text rows: 'S' shadow, 'H' highlight, '.' unpainted. A larger size
// repeats the middle row and the middle column.
QImage rim(const QStringList &rows, QSize size)
{
    // Maps a pixel index to an index in the written pattern. With 9 columns written and 306
    // wanted, middle is 4: columns 0 to 3 map to themselves, 4 to 301 all give column 4, and 302
    // to 305 give 5 to 8. At the pattern's own size each index maps to itself.
    const auto from = [](int i, int length, int written) {
        const int middle = written / 2;
        if (i < middle)
            return i;
        return i > length - written + middle ? i - (length - written) : middle;
    };
    const int w = int(rows.first().size()), h = int(rows.size());
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QChar c = rows[from(y, size.height(), h)][from(x, size.width(), w)];
            image.setPixel(x, y, c == u'S' ? kShadow : c == u'H' ? kHighlight : kClear);
        }
    }
    return image;
}

// clang-format off
const QStringList kSunkenBox = {
    QStringLiteral("SSSSSSSSH"),
    QStringLiteral("S.......H"),
    QStringLiteral("S.......H"),
    QStringLiteral("S.......H"),
    QStringLiteral("S.......H"),
    QStringLiteral("SHHHHHHHH"),
};
// The corners matter here: the top-right and bottom-left pixels belong to the right edge and the
// left edge, not to the top and the bottom.
const QStringList kRaisedBox = {
    QStringLiteral("HHHHHHS"),
    QStringLiteral("H.....S"),
    QStringLiteral("H.....S"),
    QStringLiteral("H.....S"),
    QStringLiteral("HSSSSSS"),
};
// Two one-pixel outlines of 8 x 5, the highlight one shifted right and down by one pixel and the
// shadow one on top where they cross. That leaves the top-right and bottom-left corners unpainted.
const QStringList kSunkenFrame = {
    QStringLiteral("SSSSSSSS."),
    QStringLiteral("SHHHHHHSH"),
    QStringLiteral("SH.....SH"),
    QStringLiteral("SH.....SH"),
    QStringLiteral("SSSSSSSSH"),
    QStringLiteral(".HHHHHHHH"),
};
// The sunken frame with its two colours swapped; the same two corners stay clear.
const QStringList kRaisedFrame = {
    QStringLiteral("HHHHHHHH."),
    QStringLiteral("HSSSSSSHS"),
    QStringLiteral("HS.....HS"),
    QStringLiteral("HS.....HS"),
    QStringLiteral("HHHHHHHHS"),
    QStringLiteral(".SSSSSSSS"),
};
// clang-format on

} // namespace

// The test table stores its values by meta type, which this registers for the enum. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Bevel::Kind)

class TestPaintedControls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, then the test runs once for each row. Renaming one without the other breaks the pair.
    void bevelRims_data();
    void bevelRims();
    void rectangleShape_data();
    void rectangleShape();
    void circleShape_data();
    void circleShape();
    void labelCutsOffWithoutWrapping();
    void labelCentresAndColoursItsText();
    void windowControlsLieAbovePaintedOnes();
};

void TestPaintedControls::bevelRims_data()
{
    QTest::addColumn<Bevel::Kind>("kind");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QSize>("size");
    // The rows in a pattern's own size check it pixel for pixel; the larger ones check that the
    // edges stretch while the corners stay as they are.
    QTest::newRow("sunken box") << Bevel::Kind::SunkenBox << kSunkenBox << QSize(9, 6);
    QTest::newRow("sunken box, status line")
        << Bevel::Kind::SunkenBox << kSunkenBox << QSize(306, 25);
    QTest::newRow("raised box") << Bevel::Kind::RaisedBox << kRaisedBox << QSize(7, 5);
    QTest::newRow("sunken frame") << Bevel::Kind::SunkenFrame << kSunkenFrame << QSize(9, 6);
    QTest::newRow("sunken frame, grid area")
        << Bevel::Kind::SunkenFrame << kSunkenFrame << QSize(203, 159);
    QTest::newRow("raised frame") << Bevel::Kind::RaisedFrame << kRaisedFrame << QSize(9, 6);
    QTest::newRow("raised frame, window border")
        << Bevel::Kind::RaisedFrame << kRaisedFrame << QSize(400, 300);
}

void TestPaintedControls::bevelRims()
{
    QFETCH(Bevel::Kind, kind);
    QFETCH(QStringList, rows);
    QFETCH(QSize, size);
    Bevel bevel(nullptr, QStringLiteral("BvlTest"));
    bevel.setKind(kind);
    bevel.resize(size);
    QCOMPARE(render(bevel), rim(rows, size));
}

void TestPaintedControls::rectangleShape_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::newRow("maroon fill") << QColor(128, 0, 0);
    // A default QColor is invalid, which stands for no fill: the inside must then stay unpainted.
    QTest::newRow("clear") << QColor();
}

void TestPaintedControls::rectangleShape()
{
    QFETCH(QColor, fill);
    Shape shape;
    shape.setPenColor(QColor(255, 0, 0));
    shape.setFillColor(fill);
    shape.resize(7, 5);
    const QImage image = render(shape);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The 7 x 5 box has 20 outline pixels in the pen colour and 15 inside it, which show
            // the fill or stay clear.
            const QRgb want = onOutline(x, y, QRect(0, 0, 7, 5)) ? qRgb(255, 0, 0)
                              : fill.isValid()                   ? fill.rgb()
                                                                 : kClear;
            QCOMPARE(image.pixel(x, y), want);
        }
    }
}

void TestPaintedControls::circleShape_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("web link, 13 x 13, clear") << QSize(13, 13) << QColor();
    QTest::newRow("13 x 13 filled") << QSize(13, 13) << QColor(0, 128, 128);
    // Here the circle's square is 13 wide in a box of 20, so it starts at column (20 - 13) / 2 = 3
    // and ends at column 15.
    QTest::newRow("wide box, circle centred") << QSize(20, 13) << QColor();
}

// A proper circle: a 1-pixel ring about the box's centre touching all four sides of the
// largest square that fits, mirror-symmetric, unpainted outside, filled or clear inside.
void TestPaintedControls::circleShape()
{
    QFETCH(QSize, size);
    QFETCH(QColor, fill);
    Shape shape;
    shape.setKind(Shape::Kind::Circle);
    shape.setPenColor(QColor(classic::kButtonShadow));
    shape.setFillColor(fill);
    shape.resize(size);
    const QImage image = render(shape);

    const int side = std::min(size.width(), size.height());
    const int left = (size.width() - side) / 2;
    const QImage square = image.copy(left, 0, side, side);
    QCOMPARE(square.mirrored(true, false), square);
    QCOMPARE(square.mirrored(false, true), square);
    // This transform swaps x and y. The two mirrorings alone would also accept a ring that curves
    // differently across than down.
    QCOMPARE(square.transformed(QTransform(0, 1, 1, 0, 0, 0)), square);

    // Distances run between pixel indices, so a side of 13 has its centre at 6 and a radius of 6.
    // Beyond 6.5 a pixel must be clear, as (0, 0) at about 8.5; below 5.5 it must show the inside,
    // as (3, 3) at about 4.2.
    const double centre = (side - 1) / 2.0, radius = (side - 1) / 2.0;
    const QRgb pen = classic::kButtonShadow | 0xFF000000u;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double d = std::hypot(x - left - centre, y - centre);
            const QRgb pixel = image.pixel(x, y);
            if (d > radius + 0.5)
                QCOMPARE(pixel, kClear);
            else if (d < radius - 0.5)
                QCOMPARE(pixel, fill.isValid() ? fill.rgb() : kClear);
            else
                QVERIFY(pixel == pen || pixel == kClear || (fill.isValid() && pixel == fill.rgb()));
        }
    }
    // The band between the two limits also accepts pixels without pen, so a missing ring would
    // pass the loop. These four points, (6, 0), (0, 6), (12, 6) and (6, 12) for a side of 13, must
    // have the pen colour.
    const int mid = side / 2;
    for (const QPoint p :
         {QPoint(mid, 0), QPoint(0, mid), QPoint(side - 1, mid), QPoint(mid, side - 1)})
        QCOMPARE(image.pixel(p + QPoint(left, 0)), pen);
}

void TestPaintedControls::labelCutsOffWithoutWrapping()
{
    const QString caption = QStringLiteral("Seeker Proton Torpedoes and more words");
    Label narrow;
    narrow.setCaption(caption);
    narrow.setFontColor(QColor(0, 255, 0));
    narrow.resize(60, 40);
    Label wide;
    wide.setCaption(caption);
    wide.setFontColor(QColor(0, 255, 0));
    wide.resize(600, 40);

    const QImage cut = render(narrow);
    // The same first line as with room to spare: cut off, not wrapped or shortened.
    QCOMPARE(cut, render(wide).copy(0, 0, 60, 40));
    // Two blank labels would compare equal too, so ink is required at the right edge. Either of
    // the last two columns will do, as a gap between letters may fall on one of them.
    bool inked = false;
    for (int y = 0; y < 40; ++y)
        inked = inked || qAlpha(cut.pixel(59, y)) > 0 || qAlpha(cut.pixel(58, y)) > 0;
    QVERIFY2(inked, "the text runs on to the right edge");
    // No ink may lie below the first line's height, where wrapped words would go.
    const int lineHeight = QFontMetrics(Label::defaultFont()).height();
    for (int y = lineHeight; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            QCOMPARE(qAlpha(cut.pixel(x, y)), 0);
}

void TestPaintedControls::labelCentresAndColoursItsText()
{
    Label label;
    label.setCaption(QStringLiteral("Player Rank"));
    label.setFontColor(QColor(0, 255, 255));
    label.setAlignment(Qt::AlignHCenter);
    label.resize(238, 17);
    const QImage image = render(label);
    // Start values for the inked area, chosen so that the first inked pixel replaces them. With no
    // ink at all, right stays -1 and the check that right > left fails.
    int left = image.width(), right = -1, top = image.height();
    bool exact = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            exact = exact || image.pixel(x, y) == qRgb(0, 255, 255);
        }
    }
    QVERIFY(right > left);
    // Compares the blank columns on both sides: ink from 80 to 156 in 238 columns leaves 80 and
    // 81. Two pixels of slack allow for odd widths and the blank space at the sides of letters.
    QVERIFY2(std::abs(left - (image.width() - 1 - right)) <= 2, "centred");
    QVERIFY2(top <= 4, "at the top of the box");
    // Pixels at the edges of letters may be only partly covered, so one pixel in the exact font
    // colour is enough.
    QVERIFY(exact);
    // family() returns the name that was asked for, so this holds even where that font is not
    // installed.
    QCOMPARE(Label::defaultFont().family(), QStringLiteral("Arial"));
    QCOMPARE(Label::defaultFont().pixelSize(), 12);
}

void TestPaintedControls::windowControlsLieAbovePaintedOnes()
{
    Panel panel;
    panel.setColor(Qt::black);
    panel.resize(40, 40);
    // Painted and window controls are created in turn, so the order of creation is not the order
    // wanted. The panel owns them and deletes them.
    auto *below = new Label(&panel, QStringLiteral("LblBelow"));
    auto *button = new BitBtn(&panel, QStringLiteral("BitBtnA"));
    auto *middle = new Bevel(&panel, QStringLiteral("BvlMiddle"));
    auto *grid = new StringGrid(&panel, QStringLiteral("StrGrid"));
    auto *cover = new Shape(&panel, QStringLiteral("ShpCover"));
    button->setGeometry(0, 0, 20, 20);
    grid->setGeometry(20, 20, 20, 20);
    cover->setGeometry(0, 0, 40, 40);
    cover->setFillColor(QColor(255, 0, 0));

    raiseWindowControls(&panel);
    QList<QObject *> order;
    for (QObject *child : panel.children())
        order.append(child);
    // Painted controls come first and window controls after them, each group in its order of
    // creation. Later children are drawn over earlier ones.
    QCOMPARE(order, (QList<QObject *>{below, middle, cover, button, grid}));
    QVERIFY(!isWindowControl(cover) && !isWindowControl(middle) && !isWindowControl(below));
    QVERIFY(isWindowControl(button) && isWindowControl(grid) && isWindowControl(&panel));

    const QImage image = render(panel);
    // The shape was created last and covers the whole panel, so without the raising it would hide
    // the button here. The point (30, 10) lies outside both the button and the grid.
    QCOMPARE(image.pixel(10, 10), qRgb(192, 192, 192)); // button face over the red shape
    QCOMPARE(image.pixel(30, 10), qRgb(255, 0, 0));
}

// Widgets need the QApplication that this macro's main() creates. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPaintedControls)
#include "tst_paintedcontrols.moc"
