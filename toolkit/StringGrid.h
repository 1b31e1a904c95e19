#pragma once

// The StringGrid control: a table of text cells that its owner paints, with a current cell.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace toolkit {

// A column and row of a grid; both -1 for a point outside every cell.
struct GridCell
{
    int col = -1;
    int row = -1;
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

// A table of text cells that draws nothing inside a cell itself: onDrawCell paints every cell.
// Each column is followed by a line of gridLineWidth pixels and each row likewise; the grid
// fills its background, and with it the lines, in its colour. Column c spans x from
// c * (w + line) to c * (w + line) + w - 1. No header cells, scroll bars, border or editing.
class StringGrid : public QWidget
{
    Q_OBJECT

public:
    struct DrawState
    {
        // The current cell of a grid that is the window's active control: it has the focus,
        // or it had it last while the window is inactive.
        bool focused = false;
    };

    explicit StringGrid(QWidget *parent = nullptr, const QString &name = {});

    int colCount() const { return m_cols; }
    void setColCount(int count);
    int rowCount() const { return m_rows; }
    void setRowCount(int count);
    int defaultColWidth() const { return m_colWidth; }
    void setDefaultColWidth(int width);
    int defaultRowHeight() const { return m_rowHeight; }
    void setDefaultRowHeight(int height);
    int gridLineWidth() const { return m_lineWidth; }
    void setGridLineWidth(int width);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // Empty for a cell outside the grid.
    QString cell(int col, int row) const;
    // Repaints the cell when its text changes; throws std::out_of_range outside the grid.
    void setCell(int col, int row, const QString &text);

    // The current cell, (0, 0) at the start.
    int col() const { return m_current.col; }
    int row() const { return m_current.row; }
    void setCurrentCell(int col, int row);

    // What a left press on the cell does, the focus left where it is: the cell becomes the
    // current one and onMouseDown runs for the cell's middle (a screen reader's "press").
    void pressCell(int col, int row);

    QRect cellRect(int col, int row) const;
    // The cell under a point of the grid: column x div (w + line) for 0 <= x < n (w + line),
    // else -1; rows likewise; either -1 makes both -1. A line pixel counts with the cell
    // before it.
    GridCell mouseToCell(int x, int y) const;
    bool isActiveControl() const;

    std::function<void(QObject *sender, int col, int row, const QRect &rect, const DrawState &state,
                       QPainter &painter)>
        onDrawCell;
    // Every press of any button, the second press of a double click included, after the grid
    // took the focus (and, for the left button, made the pressed cell current).
    std::function<void(QObject *sender, Qt::MouseButton button, int x, int y)> onMouseDown;
    // Every move of the mouse over the grid, and outside it while a button is held.
    std::function<void(QObject *sender, int x, int y)> onMouseMove;
    // Every key pressed while the grid has the focus that the grid does not use itself (it moves
    // the current cell with the arrows, Home, End, Page Up and Page Down).
    std::function<void(QObject *sender, int key, Qt::KeyboardModifiers modifiers)> onKeyDown;
    // The current cell, when the keyboard moved to it, or to the grid (Tab).
    std::function<void(QObject *sender, int col, int row)> onSelectCell;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void resizeCells(int cols, int rows);
    void updateCell(const GridCell &cell);
    int fullyVisibleRows() const;

    int m_cols = 5;
    int m_rows = 5;
    int m_colWidth = 64;
    int m_rowHeight = 24;
    int m_lineWidth = 1;
    QColor m_color = Qt::white;
    QList<QString> m_cells;
    GridCell m_current{0, 0};
    bool m_selecting = false;
};

} // namespace toolkit
