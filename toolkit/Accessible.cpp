// The accessibility interfaces of the toolkit's controls: roles, names, states, the grids' cells
// and the buttons' actions, with decoration left out.

#include "toolkit/Accessible.h"

#include "toolkit/AtSpiEvents.h"
#include "toolkit/Bevel.h"
#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/GlyphButton.h"
#include "toolkit/HintLookup.h"
#include "toolkit/Image.h"
#include "toolkit/Invoke.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Shape.h"
#include "toolkit/StringGrid.h"
#include "toolkit/WindowPlacement.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace toolkit {

namespace {

// What the window told of a control beyond what the control knows itself.
struct Traits
{
    std::optional<QAccessible::Role> role;
    std::function<bool()> checked;
    std::function<QString()> name;
    // The description: `describedAs` and the caption of `describedBy`.
    QPointer<const Label> describedBy;
    QString describedAs;
    std::function<QString(int, int)> cellName;
    std::function<QString(int)> rowHeader;
    std::function<QString(int)> columnHeader;
    // The description last told, so that a hint set again unchanged tells nothing.
    std::optional<QString> toldDescription;
};

QHash<const QObject *, Traits> &allTraits()
{
    static QHash<const QObject *, Traits> traits;
    return traits;
}

Traits &traitsFor(QWidget *control)
{
    auto &all = allTraits();
    if (!all.contains(control))
        QObject::connect(control, &QObject::destroyed,
                         [](QObject *gone) { allTraits().remove(gone); });
    return all[control];
}

const Traits *findTraits(const QWidget *control)
{
    const auto &all = allTraits();
    const auto found = all.constFind(control);
    return found == all.constEnd() ? nullptr : &*found;
}

std::optional<QAccessible::Role> declaredRole(const QWidget *control)
{
    const Traits *traits = findTraits(control);
    return traits ? traits->role : std::nullopt;
}

bool isCheckBox(const QWidget *control)
{
    const Traits *traits = findTraits(control);
    return traits && traits->checked;
}

// Drawn only to look right: nothing a screen reader should stop at.
bool isDecoration(const QWidget *control)
{
    if (qobject_cast<const Bevel *>(control))
        return true;
    if (qobject_cast<const Image *>(control) || qobject_cast<const Shape *>(control))
        return !declaredRole(control) && !isCheckBox(control);
    return false;
}

QString ownHint(const QWidget *control)
{
    return longHint(hint(control)).trimmed();
}

// Any control: the declared role over the class's, the accessible name over the control's
// own, the hint as the description.
class ControlAccessible : public QAccessibleWidget
{
public:
    ControlAccessible(QWidget *control, QAccessible::Role role) : QAccessibleWidget(control, role)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (const QString name = widget()->accessibleName(); !name.isEmpty())
                return name;
            const Traits *traits = findTraits(widget());
            return traits && traits->name ? traits->name() : ownName();
        }
        if (t == QAccessible::Description) {
            if (const QString own = widget()->accessibleDescription(); !own.isEmpty())
                return own;
            if (const Traits *traits = findTraits(widget()); traits && traits->describedBy)
                return traits->describedAs + traits->describedBy->caption().trimmed();
            const QString hinted = ownDescription();
            return hinted == text(QAccessible::Name) ? QString() : hinted;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::Role role() const override
    {
        return declaredRole(widget()).value_or(QAccessibleWidget::role());
    }

    // Where the window system has the control (Qt's own idea can lag behind a window manager).
    QRect rect() const override
    {
        if (!widget()->isVisible())
            return {};
        return {screenPosition(widget(), QPoint(0, 0)), widget()->size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (isDecoration(widget()))
            s.invisible = true;
        return s;
    }

protected:
    virtual QString ownName() const { return ownHint(widget()); }
    virtual QString ownDescription() const { return ownHint(widget()); }
};

// The form and its panels: their controls, decoration left out, in stacking order.
class ContainerAccessible : public ControlAccessible
{
public:
    using ControlAccessible::ControlAccessible;

    int childCount() const override { return int(offered().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = offered();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(offered().indexOf(qobject_cast<QWidget *>(child->object())));
    }

protected:
    QString ownName() const override
    {
        return widget()->isWindow() ? widget()->windowTitle() : QString();
    }

private:
    QList<QWidget *> offered() const
    {
        QList<QWidget *> children;
        for (QObject *object : widget()->children()) {
            auto *control = qobject_cast<QWidget *>(object);
            if (control && !control->isWindow() && !isDecoration(control))
                children.append(control);
        }
        return children;
    }
};

class LabelAccessible : public ControlAccessible
{
public:
    explicit LabelAccessible(Label *label) : ControlAccessible(label, QAccessible::StaticText) {}

protected:
    // The status line's hints start with a space, which is only spacing.
    QString ownName() const override { return static_cast<Label *>(widget())->caption().trimmed(); }
};

class ButtonAccessible : public ControlAccessible
{
public:
    explicit ButtonAccessible(GlyphButton *button) : ControlAccessible(button, QAccessible::Button)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + ControlAccessible::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction())
            return ControlAccessible::doAction(action);
        if (button()->isEnabled())
            button()->click();
    }

private:
    GlyphButton *button() const { return static_cast<GlyphButton *>(widget()); }
};

// A picture: decoration, or what the window made of it (a check box, a graphic).
class PictureAccessible : public ControlAccessible
{
public:
    explicit PictureAccessible(Image *image) : ControlAccessible(image, QAccessible::Client) {}

    QAccessible::Role role() const override
    {
        if (const auto declared = declaredRole(widget()))
            return *declared;
        return isCheckBox(widget()) ? QAccessible::CheckBox : QAccessible::Client;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        if (const Traits *traits = findTraits(widget()); traits && traits->checked) {
            s.checkable = true;
            s.checked = traits->checked();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (!isCheckBox(widget()))
            return ControlAccessible::actionNames();
        return QStringList{toggleAction()} + ControlAccessible::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != toggleAction() || !isCheckBox(widget()))
            return ControlAccessible::doAction(action);
        auto *image = static_cast<Image *>(widget());
        if (image->isEnabled())
            callHandler(image->onClick, image);
    }
};

// A shape: decoration, or a link that a press at its centre follows.
class ShapeAccessible : public ControlAccessible
{
public:
    explicit ShapeAccessible(Shape *shape) : ControlAccessible(shape, QAccessible::Client) {}

    QStringList actionNames() const override
    {
        if (isDecoration(widget()))
            return ControlAccessible::actionNames();
        return QStringList{pressAction()} + ControlAccessible::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction() || isDecoration(widget()))
            return ControlAccessible::doAction(action);
        auto *shape = static_cast<Shape *>(widget());
        const QPoint centre = shape->rect().center();
        if (shape->isEnabled())
            callHandler(shape->onMouseDown, shape, Qt::LeftButton, centre.x(), centre.y());
    }
};

// A header of a grid's row or column: a name for the cells along it. The grid shows no header
// cells, so it has no place of its own but the strip of cells it names.
class HeaderAccessible : public QAccessibleInterface
{
public:
    HeaderAccessible(StringGrid *grid, QAccessible::Role role, int index)
        : m_grid(grid), m_role(role), m_index(index)
    {}

    bool isValid() const override { return m_grid && !text(QAccessible::Name).isEmpty(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_grid.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const Traits *traits = m_grid ? findTraits(m_grid) : nullptr;
        if (t != QAccessible::Name || !traits)
            return {};
        const auto &header =
            m_role == QAccessible::RowHeader ? traits->rowHeader : traits->columnHeader;
        return header ? header(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_grid || !m_grid->isVisible())
            return {};
        const bool row = m_role == QAccessible::RowHeader;
        const QRect first = m_grid->cellRect(row ? 0 : m_index, row ? m_index : 0);
        const QRect last = row ? m_grid->cellRect(m_grid->colCount() - 1, m_index)
                               : m_grid->cellRect(m_index, m_grid->rowCount() - 1);
        const QRect strip = first.united(last);
        return {screenPosition(m_grid, strip.topLeft()), strip.size()};
    }
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_grid || !m_grid->isVisible();
        return s;
    }

private:
    QPointer<StringGrid> m_grid;
    QAccessible::Role m_role;
    int m_index;
};

// One cell of a grid. Not a QObject: the grid's interface makes it and registers it with Qt,
// and deletes it with itself. Its action presses it, as Space does when it has the focus.
class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface
{
public:
    CellAccessible(StringGrid *grid, int col, int row) : m_grid(grid), m_col(col), m_row(row) {}

    bool isValid() const override
    {
        return m_grid && m_col < m_grid->colCount() && m_row < m_grid->rowCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_grid.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        const Traits *traits = findTraits(m_grid);
        return traits && traits->cellName ? traits->cellName(m_col, m_row)
                                          : m_grid->cell(m_col, m_row);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid() || !m_grid->isVisible())
            return {};
        const QRect cell = m_grid->cellRect(m_col, m_row);
        return {screenPosition(m_grid, cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.invisible = !m_grid->isVisible();
        s.disabled = !m_grid->isEnabled();
        s.selectable = true;
        s.selected = isSelected();
        s.focusable = m_grid->focusPolicy() != Qt::NoFocus;
        s.focused = s.selected && m_grid->hasFocus();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The current cell is the grid's selection.
    bool isSelected() const override
    {
        return isValid() && m_grid->col() == m_col && m_grid->row() == m_row;
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        return headers(QAccessible::ColumnHeader, m_col);
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        return headers(QAccessible::RowHeader, m_row);
    }
    int columnIndex() const override { return m_col; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && isValid() && m_grid->isEnabled() && m_grid->isVisible())
            m_grid->pressCell(m_col, m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QList<QAccessibleInterface *> headers(QAccessible::Role role, int index) const;

    QPointer<StringGrid> m_grid;
    int m_col;
    int m_row;
};

class GridAccessible : public ControlAccessible, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(StringGrid *grid) : ControlAccessible(grid, QAccessible::Table) {}

    ~GridAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        for (const QAccessible::Id id : std::as_const(m_headers))
            QAccessible::deleteAccessibleInterface(id);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return ControlAccessible::interface_cast(t);
    }

    // The cells row by row.
    int childCount() const override { return grid()->colCount() * grid()->rowCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int cols = grid()->colCount();
        return index < 0 ? nullptr : cellAt(index / cols, index % cols);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        auto *cell =
            child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
        if (!cell || cell->table() != this)
            return -1;
        return cell->rowIndex() * grid()->colCount() + cell->columnIndex();
    }
    QAccessibleInterface *focusChild() const override
    {
        return grid()->hasFocus() ? cellAt(grid()->row(), grid()->col()) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= grid()->rowCount() || column < 0 || column >= grid()->colCount())
            return nullptr;
        const quint64 key = cellKey(row, column);
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *cell = new CellAccessible(grid(), column, row);
        m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // A cell of a new identity in place of the old one: to a screen reader, another object.
    QAccessibleInterface *renewCell(int row, int column)
    {
        if (const auto found = m_cells.constFind(cellKey(row, column));
            found != m_cells.constEnd()) {
            const QAccessible::Id old = *found;
            m_cells.erase(found);
            QAccessible::deleteAccessibleInterface(old);
        }
        return cellAt(row, column);
    }
    QAccessibleInterface *header(QAccessible::Role role, int index) const
    {
        const quint64 key = quint64(role == QAccessible::RowHeader) << 32 | quint32(index);
        if (const auto found = m_headers.constFind(key); found != m_headers.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *header = new HeaderAccessible(grid(), role, index);
        if (!header->isValid()) {
            delete header;
            return nullptr;
        }
        m_headers.insert(key, QAccessible::registerAccessibleInterface(header));
        return header;
    }
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        return {cellAt(grid()->row(), grid()->col())};
    }
    QString columnDescription(int column) const override
    {
        const QAccessibleInterface *h = header(QAccessible::ColumnHeader, column);
        return h ? h->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int row) const override
    {
        const QAccessibleInterface *h = header(QAccessible::RowHeader, row);
        return h ? h->text(QAccessible::Name) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return grid()->colCount(); }
    int rowCount() const override { return grid()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

protected:
    // The grid's hint follows the pointer from cell to cell: it names and describes nothing.
    QString ownName() const override { return {}; }
    QString ownDescription() const override { return {}; }

private:
    StringGrid *grid() const { return static_cast<StringGrid *>(widget()); }
    static quint64 cellKey(int row, int column)
    {
        return quint64(quint32(row)) << 32 | quint32(column);
    }

    // Cell and header interfaces by row and column, made when first asked for.
    mutable QHash<quint64, QAccessible::Id> m_cells;
    mutable QHash<quint64, QAccessible::Id> m_headers;
};

QList<QAccessibleInterface *> CellAccessible::headers(QAccessible::Role role, int index) const
{
    auto *table =
        m_grid
            ? dynamic_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(m_grid.data()))
            : nullptr;
    QAccessibleInterface *header = table ? table->header(role, index) : nullptr;
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

bool isClass(const QString &className, const QMetaObject &meta)
{
    return className == QLatin1StringView(meta.className());
}

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (isClass(className, Form::staticMetaObject))
        return new ContainerAccessible(widget, QAccessible::Window);
    if (isClass(className, Panel::staticMetaObject))
        return new ContainerAccessible(widget, QAccessible::Pane);
    if (isClass(className, Label::staticMetaObject))
        return new LabelAccessible(static_cast<Label *>(widget));
    if (isClass(className, GlyphButton::staticMetaObject))
        return new ButtonAccessible(static_cast<GlyphButton *>(widget));
    if (isClass(className, StringGrid::staticMetaObject))
        return new GridAccessible(static_cast<StringGrid *>(widget));
    if (isClass(className, Image::staticMetaObject))
        return new PictureAccessible(static_cast<Image *>(widget));
    if (isClass(className, Shape::staticMetaObject))
        return new ShapeAccessible(static_cast<Shape *>(widget));
    if (isClass(className, Bevel::staticMetaObject))
        return new ControlAccessible(widget, QAccessible::Client);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    (void)installed;
}

void setAccessibleRole(QWidget *control, QAccessible::Role role)
{
    traitsFor(control).role = role;
}

void setAccessibleChecked(QWidget *control, std::function<bool()> checked)
{
    traitsFor(control).checked = std::move(checked);
}

void setAccessibleName(QWidget *control, std::function<QString()> name)
{
    traitsFor(control).name = std::move(name);
}

void describeByLabel(QWidget *control, const Label *label, const QString &what)
{
    Traits &traits = traitsFor(control);
    traits.describedBy = label;
    traits.describedAs = what;
}

void setAccessibleCellName(StringGrid *grid, std::function<QString(int col, int row)> name)
{
    traitsFor(grid).cellName = std::move(name);
}

void setAccessibleHeaders(StringGrid *grid, std::function<QString(int row)> rowHeader,
                          std::function<QString(int col)> columnHeader)
{
    Traits &traits = traitsFor(grid);
    traits.rowHeader = std::move(rowHeader);
    traits.columnHeader = std::move(columnHeader);
}

void announceCheckedChange(QWidget *control)
{
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

namespace {

// A name or description changed: with its new text where AT-SPI wants it, else Qt's way.
void tellTextChange(QAccessibleInterface *iface, QAccessible::Text which)
{
    if (!iface || sendTextChange(iface, which))
        return;
    QAccessibleEvent event(iface, which == QAccessible::Name ? QAccessible::NameChanged
                                                             : QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void announceNameChange(QWidget *control)
{
    if (!control->accessibleName().isEmpty())
        return; // a fixed name did not change
    tellTextChange(QAccessible::queryAccessibleInterface(control), QAccessible::Name);
    // The controls described by this one's caption.
    QList<QWidget *> described;
    for (auto it = allTraits().cbegin(); it != allTraits().cend(); ++it) {
        if (it->describedBy == control)
            described << qobject_cast<QWidget *>(const_cast<QObject *>(it.key()));
    }
    for (QWidget *other : std::as_const(described))
        announceDescriptionChange(other);
}

void announceDescriptionChange(QWidget *control)
{
    if (!control || !control->accessibleDescription().isEmpty())
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (!iface)
        return;
    const QString now = iface->text(QAccessible::Description);
    Traits &traits = traitsFor(control);
    if (traits.toldDescription == now)
        return;
    traits.toldDescription = now;
    tellTextChange(iface, QAccessible::Description);
}

void announceCellChange(StringGrid *grid, int col, int row)
{
    auto *table = dynamic_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(grid));
    if (!table)
        return; // the toolkit's interfaces are not installed
    if (grid->hasFocus() && grid->col() == col && grid->row() == row) {
        // Orca speaks no change of a table cell but the focus reaching it: the focused cell is
        // told as a new cell that takes the focus.
        QAccessibleEvent event(table->renewCell(row, col), QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
        return;
    }
    tellTextChange(table->cellAt(row, col), QAccessible::Name);
}

void announceCurrentCell(StringGrid *grid)
{
    if (!grid->hasFocus())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    if (QAccessibleInterface *cell = table ? table->focusChild() : nullptr) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace toolkit
