#pragma once

// The numbers of the window's form that its pictures are drawn to: the window, the title's
// halves, the controls a picture fills or lines up with, and the grid cells. In pixels of the
// window, or of its editor panel (which starts at window (2, 2)). The form (FormMain.cpp) places
// its controls by them and tools/picturegen draws the pictures to them; plain C++ with nothing to
// link, so that the generator takes it without the window library.

namespace form {

struct Rect
{
    int x, y, w, h;
};

// The window, and the title that fills it: a 400 x 300 scene cut into two 289 x 300 halves,
// shown at window x 0 and x 111 and slid apart from there.
constexpr int windowWidth = 400;
constexpr int windowHeight = 300;
constexpr int titleWidth = windowWidth;
constexpr int titleHeight = windowHeight;
constexpr int titleHalfWidth = 289;
constexpr int titleRightX = 111;
// As the halves slide apart, the window paints black from the left half's x + 110 to the right
// half's x + 90 (that column excluded).
constexpr int titleGapFromLeftX = 110;
constexpr int titleGapToRightX = 90;
// How far each half slides at a tick of the intro.
constexpr int titleSlideStep = 77;

constexpr Rect editorPanel{2, 2, 396, 296};

// The corner button, the emblem picture on it and the 13 x 13 web circle that lies over it.
constexpr Rect cornerButton{294, 2, 101, 96};
constexpr int emblemWidth = 99;
constexpr int emblemHeight = 94;
constexpr Rect webCircle{338, 61, 13, 13};

// The five push buttons along the top of the panel, left to right.
constexpr Rect pushButtons[] = {
    {2, 2, 58, 29}, {60, 2, 57, 29}, {117, 2, 58, 29}, {175, 2, 58, 29}, {233, 2, 57, 29}};

// Pictures that fill their control exactly.
constexpr int upgradeWidth = 44; // the bonus item pictures down the left
constexpr int upgradeHeight = 47;
constexpr int insigniaWidth = 102; // the three insignia on the right
constexpr int insigniaHeight = 39;
constexpr int stepperSize = 23; // the arrow buttons

// The two grids; a medal fills a cell of the award grid, a tick one of the passcode grid. The
// grid lines lie between the cells, one pixel wide.
struct Grid
{
    Rect place;
    int cols, rows;
    int cellWidth, cellHeight;
};
constexpr Grid awardGrid{{91, 60, 199, 155}, 5, 4, 39, 38};
constexpr Grid codeGrid{{93, 61, 195, 154}, 7, 5, 27, 30};
constexpr int medalWidth = awardGrid.cellWidth;
constexpr int medalHeight = awardGrid.cellHeight;
constexpr int tickWidth = codeGrid.cellWidth;
constexpr int tickHeight = codeGrid.cellHeight;

} // namespace form
