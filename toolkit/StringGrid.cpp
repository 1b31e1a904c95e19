// The StringGrid control: its cells and their places, the current cell by mouse and keys, and
// the painting of its background and lines.

#include "toolkit/StringGrid.h"

#include "toolkit/Accessible.h"
#include "toolkit/Control.h"
#include "toolkit/Invoke.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace toolkit {

// Keeps the cell texts row by row in one list, beside a current cell that mouse, keys and callers
// move through setCurrentCell. cellRect and mouseToCell share one pitch, cell plus line, so
// painting and hit testing agree. Painting fills the background and leaves each exposed cell to
// onDrawCell. onSelectCell runs for keyboard moves and Tab focus, not for the mouse or for
// setCurrentCell itself.
StringGrid::StringGrid(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    // Moves then arrive with no button held too, which onMouseMove relies on and mouseMoveEvent
    // must tell apart from a drag.
    setMouseTracking(true);
    // Qt no longer erases the background, so paintEvent has to fill the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_cells.resize(qsizetype(m_cols) * m_rows);
}

// Keeps at least one column and one row, so a current cell always exists and the clamps in
// keyPressEvent have a valid range. Texts outside the new size are dropped, and the current cell
// is pulled inside without onSelectCell running.
void StringGrid::resizeCells(int cols, int rows)
{
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (cols == m_cols && rows == m_rows)
        return;
    QList<QString> cells(qsizetype(cols) * rows);
    // The index depends on the column count, so texts move one by one: going from 5 columns to 3,
    // cell (1, 2) moves from index 11 to 7.
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            cells[qsizetype(r) * cols + c] = m_cells[qsizetype(r) * m_cols + c];
    m_cells = std::move(cells);
    m_cols = cols;
    m_rows = rows;
    m_current = {std::min(m_current.col, cols - 1), std::min(m_current.row, rows - 1)};
    update();
}

void StringGrid::setColCount(int count)
{
    resizeCells(count, m_rows);
}

void StringGrid::setRowCount(int count)
{
    resizeCells(m_cols, count);
}

void StringGrid::setDefaultColWidth(int width)
{
    repaintOnChange(this, m_colWidth, width);
}

void StringGrid::setDefaultRowHeight(int height)
{
    repaintOnChange(this, m_rowHeight, height);
}

void StringGrid::setGridLineWidth(int width)
{
    repaintOnChange(this, m_lineWidth, width);
}

void StringGrid::setColor(const QColor &color)
{
    repaintOnChange(this, m_color, color);
}

QString StringGrid::cell(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    return m_cells[qsizetype(row) * m_cols + col];
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        throw std::out_of_range("Grid cell (" + std::to_string(col) + ", " + std::to_string(row) +
                                ") lies outside the grid");
    QString &stored = m_cells[qsizetype(row) * m_cols + col];
    if (stored == text)
        return;
    stored = text;
    updateCell({col, row});
    announceCellChange(this, col, row);
}

void StringGrid::setCurrentCell(int col, int row)
{
    // The mouse handlers rely on this: mouseToCell gives (-1, -1) outside the cells, and the
    // current cell then stays where it was.
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    const GridCell next{col, row};
    if (next == m_current)
        return;
    // Both the cell left and the cell entered need repainting, since only the current one is drawn
    // as focused.
    updateCell(m_current);
    m_current = next;
    updateCell(m_current);
    announceCurrentCell(this);
}

void StringGrid::pressCell(int col, int row)
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    setCurrentCell(col, row);
    const QPoint at = cellRect(col, row).center();
    callHandler(onMouseDown, this, Qt::LeftButton, at.x(), at.y());
}

QRect StringGrid::cellRect(int col, int row) const
{
    return QRect(col * (m_colWidth + m_lineWidth), row * (m_rowHeight + m_lineWidth), m_colWidth,
                 m_rowHeight);
}

GridCell StringGrid::mouseToCell(int x, int y) const
{
    const int colPitch = m_colWidth + m_lineWidth;
    const int rowPitch = m_rowHeight + m_lineWidth;
    // With the default 64 + 1 pitch and 5 columns, x 64 is the line after column 0 and still gives
    // 0, 65 gives 1, and 325 is outside. A pitch of zero also returns here, before the division.
    if (x < 0 || x >= m_cols * colPitch || y < 0 || y >= m_rows * rowPitch)
        return {};
    return {x / colPitch, y / rowPitch};
}

bool StringGrid::isActiveControl() const
{
    return window()->focusWidget() == this;
}

void StringGrid::updateCell(const GridCell &cell)
{
    update(cellRect(cell.col, cell.row));
}

int StringGrid::fullyVisibleRows() const
{
    int rows = 0;
    // bottom() is the last pixel row inside the cell. With the default sizes row 4 spans 100 to
    // 123, so a height of 124 counts 5 rows and 123 counts 4. The minimum of one keeps the page
    // keys moving in a very low grid.
    while (rows < m_rows && cellRect(0, rows).bottom() < height())
        ++rows;
    return std::max(rows, 1);
}

void StringGrid::paintEvent(QPaintEvent *event)
{
    // Declared before the painter so that it ends after it: an error from onDrawCell is queued
    // until painting is over.
    const PaintScope scope;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_color);
    const bool active = isActiveControl();
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            const QRect rect = cellRect(c, r);
            if (!event->region().intersects(rect))
                continue;
            DrawState state;
            state.focused = active && GridCell{c, r} == m_current;
            // Each cell starts from the same painter state, whatever the handler before it
            // changed. callHandler catches exceptions, so restore() is reached even when a handler
            // throws.
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
            painter.setBrush(m_color);
            callHandler(onDrawCell, this, c, r, rect, state, painter);
            painter.restore();
        }
    }
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    int c = m_current.col;
    int r = m_current.row;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        --c;
        break;
    case Qt::Key_Right:
        ++c;
        break;
    case Qt::Key_Up:
        --r;
        break;
    case Qt::Key_Down:
        ++r;
        break;
    case Qt::Key_Home:
        c = 0;
        if (control)
            r = 0;
        break;
    case Qt::Key_End:
        c = m_cols - 1;
        if (control)
            r = m_rows - 1;
        break;
    case Qt::Key_PageUp:
        r -= fullyVisibleRows();
        break;
    case Qt::Key_PageDown:
        r += fullyVisibleRows();
        break;
    default:
        if (onKeyDown)
            callHandler(onKeyDown, this, event->key(), event->modifiers());
        else
            QWidget::keyPressEvent(event);
        return;
    }
    // The new position may lie outside the grid and is clamped below: Left in column 0 gives -1,
    // then 0 again, and onSelectCell does not run.
    const GridCell before = m_current;
    setCurrentCell(std::clamp(c, 0, m_cols - 1), std::clamp(r, 0, m_rows - 1));
    if (!(m_current == before))
        callHandler(onSelectCell, this, m_current.col, m_current.row);
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_selecting = true;
        const GridCell pressed = mouseToCell(at.x(), at.y());
        setCurrentCell(pressed.col, pressed.row);
    }
    callHandler(onMouseDown, this, event->button(), at.x(), at.y());
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click as this event; it is a press all the same.
    mousePressEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // Only a drag that began with a left press on the grid selects; past the cells, the last one
    // reached stays current.
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        const GridCell under = mouseToCell(at.x(), at.y());
        setCurrentCell(under.col, under.row);
    }
    callHandler(onMouseMove, this, at.x(), at.y());
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
}

void StringGrid::focusInEvent(QFocusEvent *event)
{
    updateCell(m_current);
    // A screen reader says which cell the focus is in: after Qt has told it of the grid.
    QMetaObject::invokeMethod(
        this, [this] { announceCurrentCell(this); }, Qt::QueuedConnection);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        callHandler(onSelectCell, this, m_current.col, m_current.row);
}

void StringGrid::focusOutEvent(QFocusEvent *)
{
    updateCell(m_current);
}

} // namespace toolkit
