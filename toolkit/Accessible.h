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
// Names: a control's QWidget::accessibleName wins. Without one a label is named by its
// caption, a grid cell by its text, a grid by nothing, and any other control by the long part
// of its hint. The long part of the hint is the description of a control not named by it.

// Installs the interfaces, once. Qt keeps the first interface it makes for a widget, and makes
// one as early as the widget's first setEnabled or show: Form calls this before its controls
// exist.
void installAccessibility();

// A role that the control's class does not give: a label that is the status line
// (StatusBar), a picture that says something (Graphic), a shape that opens a link (Link).
void setAccessibleRole(QWidget *control, QAccessible::Role role);
// Makes a picture a check box, checked whenever `checked` says so. Each change is told with
// announceCheckedChange, since only the caller knows when it happens.
void setAccessibleChecked(QWidget *control, std::function<bool()> checked);
void announceCheckedChange(QWidget *control);
// The names of a grid's cells, asked anew whenever a screen reader wants one; the grid tells
// of a change each time a cell's text changes.
void setAccessibleCellName(StringGrid *grid, std::function<QString(int col, int row)> name);

// For the controls: a change that a screen reader may be following.
void announceNameChange(QWidget *control);
void announceCellChange(StringGrid *grid, int col, int row);
// The focus moved with the grid's current cell (only while the grid has the focus).
void announceCurrentCell(StringGrid *grid);

} // namespace toolkit
