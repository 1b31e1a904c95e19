// The StringGrid: its lines, its cells drawn through the handler, the focus state, and the
// current cell by mouse and keys.

#include "toolkit/BitBtn.h"
#include "toolkit/StringGrid.h"

#include <QPainter>
#include <QTest>

#include <stdexcept>

using namespace toolkit;

namespace {

// Most tests set up a StringGrid through makeAwardGrid(), whose draw handler paints each cell
// black and can log its calls, then drive the grid by grab(), by simulated mouse and key events or
// by direct calls. They check the logged calls, the pixels or the current cell. The expected
// numbers follow from the pitch, a cell plus the one-pixel line after it: 40 across and 39 down.
// Tests about focus need a shown and active window; the others mostly work on a grid that is never
// shown.
const QRgb kMaroon = qRgb(128, 0, 0);

// One call of the draw handler, kept by value so that it can be checked after the painting is
// over.
struct DrawCall
{
    int col;
    int row;
    QRect rect;
    bool focused;
};

// The award grid's geometry: 5 x 4 cells of 39 x 38, 199 x 155 pixels, maroon lines.
void makeAwardGrid(StringGrid &grid, QList<DrawCall> *calls = nullptr)
{
    grid.setColCount(5);
    grid.setRowCount(4);
    grid.setDefaultColWidth(39);
    grid.setDefaultRowHeight(38);
    grid.setColor(QColor(kMaroon));
    // Lines lie only between cells: 5 x 39 + 4 = 199 across and 4 x 38 + 3 = 155 down.
    grid.setFixedSize(199, 155);
    // The lambda keeps the pointer itself, so the list must stay alive for as long as the grid may
    // paint. With a null pointer the cells are painted but not logged.
    grid.onDrawCell = [calls](QObject *, int col, int row, const QRect &rect,
                              const StringGrid::DrawState &state, QPainter &painter) {
        // Fills the whole cell rectangle, so any maroon left in the picture comes from outside the
        // cells.
        painter.fillRect(rect, Qt::black);
        if (calls)
            calls->append({col, row, rect, state.focused});
    };
}

// Gives the cells in the order they were drawn, and gives a cell twice if it was drawn twice, so
// comparing with a one-entry list also proves a single call.
QList<QPoint> focusedCells(const QList<DrawCall> &calls)
{
    QList<QPoint> cells;
    for (const DrawCall &call : calls)
        if (call.focused)
            cells.append(QPoint(call.col, call.row));
    return cells;
}

GridCell current(const StringGrid &grid)
{
    return {grid.col(), grid.row()};
}

// What Qt delivers for a double click: press, release, double-click event, release.
void doubleClick(QWidget *widget, Qt::MouseButton button, QPoint at)
{
    QTest::mousePress(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
    QTest::mouseDClick(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
}

} // namespace

// Each test that needs a grid makes its own, so no state passes from one slot to the next.
class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void separatorsInTheGridColourOnly();
    void drawsEveryCellThroughTheHandler();
    void changedCellIsRepainted();
    void focusStateOnlyOnTheCurrentCellOfTheActiveGrid();
    void mouseToCell_data();
    void mouseToCell();
    void pressesTakeFocusThenReachTheHandler();
    void doubleClickIsTwoPresses();
    void currentCellFollowsTheHeldLeftButton();
    void cursorKeysMoveTheCurrentCell_data();
    void cursorKeysMoveTheCurrentCell();
    void cellTexts();
};

void TestStringGrid::separatorsInTheGridColourOnly()
{
    StringGrid grid;
    makeAwardGrid(grid);
    const QImage image = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // grab() delivers device pixels, so this size and the coordinates below hold at a device pixel
    // ratio of 1.
    QCOMPARE(image.size(), QSize(199, 155));
    for (int y = 0; y < 155; ++y) {
        for (int x = 0; x < 199; ++x) {
            // Lines fall on x = 39, 79, 119 and 159 and on y = 38, 77 and 116. The next ones, x =
            // 199 and y = 155, would lie just outside the picture.
            const bool line = x % 40 == 39 || y % 39 == 38;
            QCOMPARE(image.pixel(x, y), line ? kMaroon : qRgb(0, 0, 0));
        }
    }
}

void TestStringGrid::drawsEveryCellThroughTheHandler()
{
    StringGrid grid(nullptr, QStringLiteral("StrGridCode"));
    QList<DrawCall> calls;
    makeAwardGrid(grid, &calls);
    // Overrides the award geometry but keeps the logging handler. The size again has lines only
    // between cells: 7 x 27 + 6 = 195 and 5 x 30 + 4 = 154.
    grid.setColCount(7);
    grid.setRowCount(5);
    grid.setDefaultColWidth(27);
    grid.setDefaultRowHeight(30);
    grid.setFixedSize(195, 154);
    grid.grab();
    // A single grab has to draw each of the 7 x 5 cells exactly once.
    QCOMPARE(calls.size(), 35);
    for (int i = 0; i < 35; ++i) {
        const int col = i % 7, row = i / 7; // row by row
        QCOMPARE(calls[i].col, col);
        QCOMPARE(calls[i].row, row);
        // The offsets use the pitch, 28 and 31, while the rectangle leaves out the line: call 9 is
        // column 2, row 1, at (56, 31) and 27 x 30 in size.
        QCOMPARE(calls[i].rect, QRect(col * 28, row * 31, 27, 30));
    }
}

void TestStringGrid::changedCellIsRepainted()
{
    StringGrid grid;
    QList<DrawCall> calls;
    makeAwardGrid(grid, &calls);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Waits for the first full paint, 5 x 4 cells, and then empties the log, so that what follows
    // can only come from the changed cell.
    QTRY_COMPARE(calls.size(), 20);
    calls.clear();
    grid.setCell(2, 1, QStringLiteral("3"));
    // The repaint arrives through the event loop, so the test has to wait for it. Exactly one call
    // shows that the change did not redraw the whole grid.
    QTRY_VERIFY(!calls.isEmpty());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(QPoint(calls[0].col, calls[0].row), QPoint(2, 1));
    QCOMPARE(grid.cell(2, 1), QStringLiteral("3"));
}

void TestStringGrid::focusStateOnlyOnTheCurrentCellOfTheActiveGrid()
{
    QWidget window;
    auto *button = new BitBtn(&window, QStringLiteral("BitBtnQuit"));
    button->setGeometry(0, 0, 57, 29);
    auto *grid = new StringGrid(&window, QStringLiteral("StrGridAward"));
    QList<DrawCall> calls;
    makeAwardGrid(*grid, &calls);
    grid->move(0, 40);
    window.show();
    window.activateWindow();
    // A widget gets keyboard focus only in the active window, so the focus steps below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Gives the window another active control, so that the grid's current cell must be drawn
    // without the focus state.
    button->setFocus();
    calls.clear();
    grid->grab();
    QVERIFY(focusedCells(calls).isEmpty());

    grid->setFocus();
    grid->setCurrentCell(3, 2);
    // The waits and focus changes may have painted the grid already. Emptying the log just before
    // each grab leaves the calls of that grab alone.
    calls.clear();
    grid->grab();
    QCOMPARE(focusedCells(calls), QList<QPoint>{QPoint(3, 2)});

    // Another window becomes active: the grid stays its window's active control.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The grid has lost the keyboard focus, yet the cell is still expected as focused below. The
    // state therefore follows the window's own focus widget, and hasFocus() would be the wrong
    // source for it.
    QVERIFY(!grid->hasFocus());
    calls.clear();
    grid->grab();
    QCOMPARE(focusedCells(calls), QList<QPoint>{QPoint(3, 2)});
}

void TestStringGrid::mouseToCell_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("origin") << QPoint(0, 0) << 0 << 0;
    QTest::newRow("last pixel of first cell") << QPoint(38, 37) << 0 << 0;
    // A line belongs to the cell on its left or above it: 39 / 40 and 38 / 39 both give 0, and
    // column 1 starts at x = 40.
    QTest::newRow("line counts with the cell before") << QPoint(39, 38) << 0 << 0;
    QTest::newRow("second column") << QPoint(40, 0) << 1 << 0;
    QTest::newRow("last row starts") << QPoint(0, 117) << 0 << 3;
    QTest::newRow("bottom-right pixel") << QPoint(198, 154) << 4 << 3;
    // The line that would follow the last column still counts with it, though it lies outside the
    // widget: 199 / 40 = 4. At x = 200 the division gives 5, which is no column.
    QTest::newRow("one beyond the right edge") << QPoint(199, 10) << 4 << 0;
    QTest::newRow("one beyond the bottom edge") << QPoint(10, 155) << 0 << 3;
    // One coordinate out of range makes both results -1, even where the other would give a valid
    // index.
    QTest::newRow("two beyond the right edge") << QPoint(200, 10) << -1 << -1;
    QTest::newRow("two beyond the bottom edge") << QPoint(10, 156) << -1 << -1;
    // Negative points need a check of their own, since integer division rounds toward zero and -1
    // / 40 would give column 0.
    QTest::newRow("left of the grid") << QPoint(-1, 10) << -1 << -1;
    QTest::newRow("above the grid") << QPoint(10, -1) << -1 << -1;
    QTest::newRow("far outside") << QPoint(-500, 900) << -1 << -1;
}

void TestStringGrid::mouseToCell()
{
    QFETCH(QPoint, point);
    QFETCH(int, col);
    QFETCH(int, row);
    StringGrid grid;
    makeAwardGrid(grid);
    QCOMPARE(grid.mouseToCell(point.x(), point.y()), (GridCell{col, row}));
}

void TestStringGrid::pressesTakeFocusThenReachTheHandler()
{
    QWidget window;
    auto *button = new BitBtn(&window, QStringLiteral("BitBtnOpen"));
    auto *grid = new StringGrid(&window, QStringLiteral("StrGridAward"));
    makeAwardGrid(*grid);
    grid->move(0, 40);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts elsewhere, so the first press has to fetch it.
    button->setFocus();

    // What the grid looked like while the handler ran. Reading it after the click would not show
    // whether focus and current cell had changed before the call.
    struct Press
    {
        Qt::MouseButton button;
        QPoint at;
        bool hadFocus;
        GridCell current;
    };
    QList<Press> presses;
    grid->onMouseDown = [&](QObject *sender, Qt::MouseButton pressed, int x, int y) {
        // A failed QCOMPARE returns from the lambda only, so the press is then not logged and the
        // count checked below falls short too.
        QCOMPARE(sender, grid);
        presses.append({pressed, QPoint(x, y), grid->hasFocus(), {grid->col(), grid->row()}});
    };
    // The right press at (170, 130) hits cell (4, 3) and takes the focus but leaves the current
    // cell at (0, 0). The left press at (85, 50) hits 85 / 40 = 2, 50 / 39 = 1 and moves it to (2,
    // 1) before the handler is called.
    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(170, 130));
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(85, 50));
    QTest::mouseClick(grid, Qt::MiddleButton, {}, QPoint(5, 5));
    QCOMPARE(presses.size(), 3);
    QCOMPARE(presses[0].button, Qt::RightButton);
    QCOMPARE(presses[0].at, QPoint(170, 130));
    QVERIFY(presses[0].hadFocus);
    QCOMPARE(presses[0].current, (GridCell{0, 0})); // only the left button moves it
    QCOMPARE(presses[1].current, (GridCell{2, 1}));
    QCOMPARE(presses[2].button, Qt::MiddleButton);
    QCOMPARE(presses[2].current, (GridCell{2, 1}));
}

void TestStringGrid::doubleClickIsTwoPresses()
{
    StringGrid grid;
    makeAwardGrid(grid);
    QList<Qt::MouseButton> presses;
    grid.onMouseDown = [&](QObject *, Qt::MouseButton button, int, int) { presses.append(button); };
    doubleClick(&grid, Qt::LeftButton, QPoint(45, 45));
    doubleClick(&grid, Qt::RightButton, QPoint(45, 45));
    // The second press of a double click comes as a double-click event. A grid that passed on only
    // plain press events would log one press for each button here.
    QCOMPARE(presses, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                              Qt::RightButton}));
}

void TestStringGrid::currentCellFollowsTheHeldLeftButton()
{
    StringGrid grid;
    makeAwardGrid(grid);
    QList<QPoint> moves;
    grid.onMouseMove = [&](QObject *, int x, int y) { moves.append(QPoint(x, y)); };
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&grid, QPoint(125, 85));
    // The point (125, 85) gives 125 / 40 = 3 and 85 / 39 = 2.
    QCOMPARE(current(grid), (GridCell{3, 2}));
    QTest::mouseMove(&grid, QPoint(300, -20)); // outside: the cell stays
    QCOMPARE(current(grid), (GridCell{3, 2}));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(300, -20));
    // The handler hears of both moves, the one outside the grid included, with the point as it
    // came and not clamped to the widget.
    QCOMPARE(moves, (QList<QPoint>{QPoint(125, 85), QPoint(300, -20)}));

    // Neither the press in cell (0, 0) nor the drag into (1, 0) may move the current cell when the
    // right button is held.
    QTest::mousePress(&grid, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(&grid, QPoint(45, 5));
    QTest::mouseRelease(&grid, Qt::RightButton, {}, QPoint(45, 5));
    QCOMPARE(current(grid), (GridCell{3, 2}));
}

void TestStringGrid::cursorKeysMoveTheCurrentCell_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<int>("key");
    // Key and modifiers travel as plain ints, which the table can hold as they are; the test casts
    // them back.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("end");
    const int none = Qt::NoModifier;
    QTest::newRow("right") << QPoint(1, 1) << int(Qt::Key_Right) << none << QPoint(2, 1);
    QTest::newRow("left") << QPoint(1, 1) << int(Qt::Key_Left) << none << QPoint(0, 1);
    QTest::newRow("down") << QPoint(1, 1) << int(Qt::Key_Down) << none << QPoint(1, 2);
    QTest::newRow("up") << QPoint(1, 1) << int(Qt::Key_Up) << none << QPoint(1, 0);
    // At an edge the cell stays put; it does not wrap round into the row above or below.
    QTest::newRow("left at the edge") << QPoint(0, 2) << int(Qt::Key_Left) << none << QPoint(0, 2);
    QTest::newRow("right at the edge")
        << QPoint(4, 2) << int(Qt::Key_Right) << none << QPoint(4, 2);
    QTest::newRow("down at the edge") << QPoint(2, 3) << int(Qt::Key_Down) << none << QPoint(2, 3);
    QTest::newRow("home") << QPoint(3, 2) << int(Qt::Key_Home) << none << QPoint(0, 2);
    QTest::newRow("end") << QPoint(1, 2) << int(Qt::Key_End) << none << QPoint(4, 2);
    // Home and End alone keep the row; with Ctrl they go to the first or the last cell of the
    // grid.
    QTest::newRow("ctrl+home") << QPoint(3, 2) << int(Qt::Key_Home) << int(Qt::ControlModifier)
                               << QPoint(0, 0);
    QTest::newRow("ctrl+end") << QPoint(1, 1) << int(Qt::Key_End) << int(Qt::ControlModifier)
                              << QPoint(4, 3);
    // All four rows fit in the widget, so one page reaches the first or the last row. The column
    // stays the same.
    QTest::newRow("page up") << QPoint(2, 3) << int(Qt::Key_PageUp) << none << QPoint(2, 0);
    QTest::newRow("page down") << QPoint(2, 0) << int(Qt::Key_PageDown) << none << QPoint(2, 3);
}

void TestStringGrid::cursorKeysMoveTheCurrentCell()
{
    QFETCH(QPoint, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, end);
    StringGrid grid;
    makeAwardGrid(grid);
    // A new grid already has a current cell, the top-left one, before any press or key.
    QCOMPARE(current(grid), (GridCell{0, 0}));
    grid.setCurrentCell(start.x(), start.y());
    // The key event is sent straight to the grid, so the grid needs neither to be shown nor to
    // have the focus.
    QTest::keyClick(&grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QPoint(grid.col(), grid.row()), end);
}

void TestStringGrid::cellTexts()
{
    StringGrid grid;
    makeAwardGrid(grid);
    QCOMPARE(grid.cell(4, 3), QString());
    grid.setCell(4, 3, QStringLiteral("2"));
    grid.setCell(0, 0, QStringLiteral("1"));
    QCOMPARE(grid.cell(4, 3), QStringLiteral("2"));
    QCOMPARE(grid.cell(0, 0), QStringLiteral("1"));
    // Reading outside the grid gives an empty text, so the (-1, -1) that mouseToCell() returns for
    // a miss can be passed to cell() unchecked.
    QCOMPARE(grid.cell(-1, -1), QString());
    // Writing is stricter than reading: column 5 is one past the last, 4, and throws, as do
    // negative indices. A caller must check a miss before it calls setCell().
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.setCell(5, 0, QStringLiteral("1")));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.setCell(-1, -1, QStringLiteral("1")));
}

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
