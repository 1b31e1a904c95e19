#pragma once

// What a screen reader hears of the toolkit's controls: their roles, names and descriptions
// through Qt's accessibility.

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

namespace toolkit {

class StringGrid;

// The controls as a screen reader hears them, through Qt's accessibility (AT-SPI on Linux, UI
// Automation on Windows). Forms and panels group their controls; push and speed buttons are
// buttons, labels static text, grids tables whose children are their cells. Bevels, and
// images and shapes that were given no role, are decoration: their parents leave them out.
//
// Names: a control's QWidget::accessibleName wins, then a name the window gave (setAccessibleName
// below). Without one a label is named by its caption, a grid cell by its text, a grid by
// nothing, and any other control by the long part of its hint. The long part of the hint is the
// description of a control not named by it, unless the window described it otherwise.
//
// Changes are told so that a screen reader speaks them as it does in other programs: a name or
// description that changes is sent with its new text (Qt 6.4's AT-SPI bridge sends none, and
// Orca then drops the change); a grid cell whose text changes while it has the focus is told as
// the focus reaching the cell anew, the one change of a cell that Orca speaks.

// Installs the interfaces, once. Qt keeps the first interface it makes for a widget, and makes
// one as early as the widget's first setEnabled or show: Form calls this before its controls
// exist.
void installAccessibility();

class Label;

// A role that the control's class does not give: a label that is the status line
// (StatusBar), a picture that says something (Graphic), a shape that opens a link (Link).
void setAccessibleRole(QWidget *control, QAccessible::Role role);
// Makes a picture a check box, checked whenever `checked` says so. Each change is told with
// announceCheckedChange, since only the caller knows when it happens.
void setAccessibleChecked(QWidget *control, std::function<bool()> checked);
void announceCheckedChange(QWidget *control);
// A name asked anew whenever a screen reader wants one, for a control whose name changes with
// what it shows (a button's caption in its picture: setGlyph tells of the change).
void setAccessibleName(QWidget *control, std::function<QString()> name);
// A description made of `what` and the caption of `label`, told anew whenever the caption
// changes: the arrows beside a value say which value they step.
void describeByLabel(QWidget *control, const Label *label, const QString &what);
// The names of a grid's cells, asked anew whenever a screen reader wants one; the grid tells
// of a change each time a cell's text changes.
void setAccessibleCellName(StringGrid *grid, std::function<QString(int col, int row)> name);
// The grid's row and column headers (either may be empty: no headers that way).
void setAccessibleHeaders(StringGrid *grid, std::function<QString(int row)> rowHeader,
                          std::function<QString(int col)> columnHeader);

// For the controls: a change that a screen reader may be following.
void announceNameChange(QWidget *control);
// The control's hint, or what describes it, changed.
void announceDescriptionChange(QWidget *control);
void announceCellChange(StringGrid *grid, int col, int row);
// The focus moved with the grid's current cell (only while the grid has the focus).
void announceCurrentCell(StringGrid *grid);

} // namespace toolkit
