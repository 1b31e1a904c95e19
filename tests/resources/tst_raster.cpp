// The picture generator's rasteriser: small shapes against the pixels they must cover, worked
// out by hand from the rule (a pixel is covered when its centre is; a centre on the outline goes
// to the shape on its left or above it).

#include "Raster.h"

#include <QStringList>
#include <QTest>

using namespace picturegen;
using namespace Qt::Literals::StringLiterals;

namespace {

// "x,y x,y ... | x,y ...": contours separated by '|'.
std::vector<Contour> contours(const QString &text)
{
    // Each '|' starts a new contour, so "0,0 5,0 5,5 | 1,1 4,1 4,4" gives two of three points. A
    // point needs its comma, as xy.at(1) is read without a check.
    std::vector<Contour> out;
    for (const QString &ring : text.split(u'|')) {
        Contour c;
        // The blanks on either side of a '|' leave empty parts; skipping them keeps them from
        // being read as points without a y.
        for (const QString &point : ring.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList xy = point.split(u',');
            c.emplace_back(xy.at(0).toDouble(), xy.at(1).toDouble());
        }
        out.push_back(c);
    }
    return out;
}

// One string a row, from the top down, with '#' for a covered pixel. Comparing string lists makes
// a failing test name the first row that differs and show both versions of it.
QStringList rowsOf(const Mask &m)
{
    QStringList rows;
    for (int y = 0; y < m.height(); ++y) {
        QString row;
        for (int x = 0; x < m.width(); ++x)
            row += m.at(x, y) ? u'#' : u'.';
        rows << row;
    }
    return rows;
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot named before the suffix: the first fills a
// table, the second runs once for every row of it. The expected picture in a row also fixes the
// canvas, so mask and picture have the same size by construction.
class TestRaster : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void sharedEdgeGoesToOneSide();
    void line_data();
    void line();
    void ellipse_data();
    void ellipse();
    void transforms();
};

void TestRaster::fill_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<bool>("winding");
    QTest::addColumn<QStringList>("expected"); // also gives the canvas size

    // The inner square lies within the outer one, so a ray from the middle crosses two outlines:
    // even, hence a hole under odd-even. Traced the same way round, the windings add up to 2 and
    // the middle is filled; with the inner one reversed they cancel to 0 and the hole returns.
    const QString ring = QStringLiteral("0,0 5,0 5,5 0,5 | 1,1 4,1 4,4 1,4");
    const QString ringReversed = QStringLiteral("0,0 5,0 5,5 0,5 | 1,1 1,4 4,4 4,1");
    // A single contour that goes round the square twice, so every point inside has winding number
    // 2 and an even number of crossings.
    const QString twice = QStringLiteral("0,0 3,0 3,3 0,3 0,0 3,0 3,3 0,3");
    const QStringList square5{u"#####"_s, u"#####"_s, u"#####"_s, u"#####"_s, u"#####"_s};
    const QStringList ring5{u"#####"_s, u"#...#"_s, u"#...#"_s, u"#...#"_s, u"#####"_s};

    // The centres within x 1 to 4 are 1.5, 2.5 and 3.5, and within y 1 to 3 they are 1.5 and 2.5:
    // three columns by two rows, with no centre on the outline.
    QTest::newRow("whole-pixel corners")
        << u"1,1 4,1 4,3 1,3"_s << false
        << QStringList{u"......"_s, u".###.."_s, u".###.."_s, u"......"_s};
    // Centres 0.5 and 2.5 both lie on the outline. The ones at 0.5 are left out and the ones at
    // 2.5 taken, which gives columns and rows 1 and 2, so a square 2 wide covers exactly 2 pixels
    // each way.
    QTest::newRow("centres on the outline: the right and bottom edges take them")
        << u"0.5,0.5 2.5,0.5 2.5,2.5 0.5,2.5"_s << false
        << QStringList{u"...."_s, u".##."_s, u".##."_s, u"...."_s};
    // Row 0 has its centres at y 0.5, where the diamond spans x 1.5 to 2.5. Both ends are centres;
    // only the right one is taken, so column 2 stands alone.
    QTest::newRow("diamond with its corners on centres")
        << u"2,0 4,2 2,4 0,2"_s << false << QStringList{u"..#."_s, u".###"_s, u".###"_s, u"..#."_s};
    // The long side is x + y = 6, so in row 0 it passes x 5.5, the centre of column 5, which is
    // taken as lying on a right edge. Each row further down loses one pixel.
    QTest::newRow("triangle whose long side runs through centres")
        << u"0,0 6,0 0,6"_s << false << QStringList{u"######"_s, u"#####."_s, u"####.."_s,
                                                    u"###..."_s, u"##...."_s, u"#....."_s};
    // The strip is 0.8 high but lies between the centre lines y 0.5 and y 1.5, so it covers no
    // pixel however wide it is.
    QTest::newRow("strip between two centre lines: nothing")
        << u"0,0.6 5,0.6 5,1.4 0,1.4"_s << false << QStringList{u"....."_s, u"....."_s};
    QTest::newRow("partly outside the canvas")
        << u"-3,-3 2,-3 2,2 -3,2"_s << false
        << QStringList{u"##.."_s, u"##.."_s, u"...."_s, u"...."_s};
    QTest::newRow("ring, odd-even: the inner outline cuts a hole") << ring << false << ring5;
    QTest::newRow("ring, winding, both outlines the same way round") << ring << true << square5;
    QTest::newRow("ring, winding, inner outline the other way round")
        << ringReversed << true << ring5;
    QTest::newRow("outline traced twice, odd-even: cancels out")
        << twice << false << QStringList{u"..."_s, u"..."_s, u"..."_s};
    QTest::newRow("outline traced twice, winding: filled")
        << twice << true << QStringList{u"###"_s, u"###"_s, u"###"_s};
    // Corners snap to 1/64 pixel: 1.496 becomes 96/64 = 1.5, on the centre of column 1 (taken,
    // right edge); 1.49 becomes 95/64, left of it.
    QTest::newRow("corner snapped onto a centre")
        << u"0,0 1.496,0 1.496,1 0,1"_s << false << QStringList{u"##."_s};
    QTest::newRow("corner snapped short of a centre")
        << u"0,0 1.49,0 1.49,1 0,1"_s << false << QStringList{u"#.."_s};
}

void TestRaster::fill()
{
    QFETCH(QString, outline);
    QFETCH(bool, winding);
    QFETCH(QStringList, expected);
    // The canvas takes its width from the first expected row and its height from their number, so
    // a table row needs at least one string, and all its strings must be equally long.
    const Mask m = fillContours(int(expected.first().size()), int(expected.size()),
                                contours(outline), winding ? FillRule::Winding : FillRule::OddEven);
    QCOMPARE(rowsOf(m), expected);
}

// Two shapes that meet along an edge (straight through centres or slanted) split the pixels
// along it between them: none twice, none left out.
void TestRaster::sharedEdgeGoesToOneSide()
{
    // The first edge runs through the centres of column 2, the case where a pixel could be counted
    // twice or lost. These go to the left shape, which makes 18 pixels against 30.
    for (const char *edge : {"2.5,0 2.5,6", "1,0 4,6", "4.25,0 0.75,6"}) {
        const Contour e = contours(QString::fromLatin1(edge)).front();
        // The outer sides lie at x -1 and 9, beyond the 8 columns, so only the shared edge decides
        // inside the canvas. The two shapes trace it in opposite directions, so the result must
        // not depend on the direction either.
        const Contour left{{-1, e[0].y()}, e[0], e[1], {-1, e[1].y()}};
        const Contour right{e[0], {9, e[0].y()}, {9, e[1].y()}, e[1]};
        const Mask a = Mask::polygon(8, 6, left), b = Mask::polygon(8, 6, right);
        QVERIFY2((a & b).isEmpty(), edge);
        QCOMPARE((a | b).count(), 8 * 6);
    }
}

void TestRaster::line_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("flat, centre to centre")
        << u"0.5,1.5 4.5,1.5"_s << false << QStringList{u"....."_s, u"#####"_s, u"....."_s};
    QTest::newRow("diagonal") << u"0.5,0.5 3.5,3.5"_s << false
                              << QStringList{u"#..."_s, u".#.."_s, u"..#."_s, u"...#"_s};
    // From row to row x grows by 0.25: 1.5, 1.75, 2, 2.25, 2.5. In row 2 the line is midway
    // between the centres of columns 1 and 2, and the right one is taken.
    QTest::newRow("steep: one pixel a row")
        << u"1.5,0.5 2.5,4.5"_s << false
        << QStringList{u".#.."_s, u".#.."_s, u"..#."_s, u"..#."_s, u"..#."_s};
    // Column centres 0.5 ... 5.5 meet the line at y = x / 3: 0.17, 0.5, 0.83, 1.17, 1.5, 1.83.
    QTest::newRow("flat between centres: the nearest pixel of each column")
        << u"0,0 6,2"_s << false << QStringList{u"###..."_s, u"...###"_s, u"......"_s};
    // Closing adds the side from the last point back to the first; without it column 0 would be
    // empty in rows 1 and 2.
    QTest::newRow("closed square") << u"0.5,0.5 3.5,0.5 3.5,3.5 0.5,3.5"_s << true
                                   << QStringList{u"####"_s, u"#..#"_s, u"#..#"_s, u"####"_s};
}

void TestRaster::line()
{
    QFETCH(QString, points);
    QFETCH(bool, closed);
    QFETCH(QStringList, expected);
    const Mask m = strokeLine(int(expected.first().size()), int(expected.size()),
                              contours(points).front(), closed);
    QCOMPARE(rowsOf(m), expected);
}

void TestRaster::ellipse_data()
{
    QTest::addColumn<double>("rx");
    QTest::addColumn<double>("ry");
    QTest::addColumn<bool>("quarterTurn");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<QStringList>("expected");

    // Centred on the middle pixel of a 5 x 5 canvas.
    QTest::newRow("disc of radius 2")
        << 2.0 << 2.0 << false << false
        << QStringList{u"..#.."_s, u".###."_s, u"#####"_s, u".###."_s, u"..#.."_s};
    QTest::newRow("flat ellipse") << 2.5 << 0.5 << false << false
                                  << QStringList{u"....."_s, u"....."_s, u"#####"_s, u"....."_s,
                                                 u"....."_s};
    QTest::newRow("flat ellipse turned upright")
        << 2.5 << 0.5 << true << false
        << QStringList{u"..#.."_s, u"..#.."_s, u"..#.."_s, u"..#.."_s, u"..#.."_s};
    // One column from the middle the circle is at height 1.73, nearest to the centre 2 rows away,
    // so the top and bottom rows are three pixels wide and the corners stay empty.
    QTest::newRow("circle line of radius 2")
        << 2.0 << 2.0 << false << true
        << QStringList{u".###."_s, u"#...#"_s, u"#...#"_s, u"#...#"_s, u".###."_s};
}

void TestRaster::ellipse()
{
    QFETCH(double, rx);
    QFETCH(double, ry);
    QFETCH(bool, quarterTurn);
    QFETCH(bool, outline);
    QFETCH(QStringList, expected);
    // The turn has to come before the shift. The other way round it would swing the centre from
    // (2.5, 2.5) to (-2.5, 2.5), off the canvas.
    const Affine place =
        (quarterTurn ? Affine::turn(0, 1, 1) : Affine()) * Affine::translation(2.5, 2.5);
    QCOMPARE(rowsOf(ellipseMask(5, 5, place, 0, 0, rx, ry, outline)), expected);
}

void TestRaster::transforms()
{
    const QPointF p(1, 1);
    // Products apply the left transform first.
    QCOMPARE((Affine::translation(1, 2) * Affine::scaling(2, 3)).map(p), QPointF(4, 9));
    // Scaling first gives (2, 3), and the shift then (3, 5); in the opposite order above, (2, 3)
    // is scaled to (4, 9).
    QCOMPARE((Affine::scaling(2, 3) * Affine::translation(1, 2)).map(p), QPointF(3, 5));
    // A 3-4-5 turn; a negative opposite turns towards negative y.
    QCOMPARE(Affine::turn(3, 4, 5).map(QPointF(5, 0)), QPointF(3, 4));
    QCOMPARE(Affine::turn(3, -4, 5).map(QPointF(5, 0)), QPointF(3, -4));
    QCOMPARE(Affine::turn(3, 4, 5).map(QPointF(0, 5)), QPointF(-4, 3));
    // Inverses undo them, also of a pure scale (the shortcut).
    for (const Affine &t :
         {Affine::turn(12, 5, 13) * Affine::translation(7, -3), Affine::scaling(0.78, 0.5),
          Affine::scaling(2, 4) * Affine::translation(-1, 6)}) {
        // There and back must return the starting point. The comparison allows 1e-12 because
        // factors such as 5/13 and 0.78 have no exact double.
        const QPointF q = t.inverted().map(t.map(QPointF(3.25, -1.5)));
        QVERIFY2(std::abs(q.x() - 3.25) < 1e-12 && std::abs(q.y() + 1.5) < 1e-12,
                 qPrintable(QStringLiteral("%1, %2").arg(q.x()).arg(q.y())));
    }
}

QTEST_GUILESS_MAIN(TestRaster)
#include "tst_raster.moc"
