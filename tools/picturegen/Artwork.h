#pragma once

#include "Picture.h"

#include <string>

namespace picturegen {

// Where the window shows the pictures, in pixels of the window or of its editor panel (which
// starts at window (2, 2)), as the window's layout sets it up. A picture that must fit a
// control or line up with one takes its numbers from here.
namespace window {

struct Rect
{
    int x, y, w, h;
};

// The title: a 400 x 300 scene cut into two 289 x 300 halves, shown at window x 0 and x 111.
constexpr int titleWidth = 400;
constexpr int titleHeight = 300;
constexpr int titleHalfWidth = 289;
constexpr int titleRightX = 111;

// The corner button, the emblem picture on it and the 13 x 13 web circle that lies over it.
constexpr Rect cornerButton{294, 2, 101, 96};
constexpr int emblemWidth = 99;
constexpr int emblemHeight = 94;
constexpr Rect webCircle{338, 61, 13, 13};

// The five push buttons along the top of the panel, left to right.
constexpr Rect pushButtons[] = {
    {2, 2, 58, 29}, {60, 2, 57, 29}, {117, 2, 58, 29}, {175, 2, 58, 29}, {233, 2, 57, 29}};

// Pictures that fill their control or grid cell exactly.
constexpr int upgradeWidth = 44; // the bonus item pictures down the left
constexpr int upgradeHeight = 47;
constexpr int insigniaWidth = 102; // the three insignia on the right
constexpr int insigniaHeight = 39;
constexpr int medalWidth = 39; // a cell of the award grid
constexpr int medalHeight = 38;
constexpr int tickWidth = 27; // a cell of the passcode grid
constexpr int tickHeight = 30;
constexpr int stepperSize = 23; // the arrow buttons

} // namespace window

// Drawing of every picture, cursor and icon of the program (in the *Art.cpp files). Each
// function returns a picture whose palette is exactly the colours its file holds.

enum class Metal
{
    Gold,
    Silver,
    Bronze
};

// The two halves of the title picture (see window::titleHalfWidth); pure blue is their
// see-through colour.
struct TitleHalves
{
    Picture left;
    Picture right;
};

TitleHalves titleHalves();
// The 56 x 27 word pictures of the button bar. `leftEnd` / `rightEnd` carry the ends of the
// bar's long frame.
Picture buttonPicture(const std::string &word, bool leftEnd, bool rightEnd);
Picture arrowPicture(bool pointsRight);
Picture medalPicture(Metal metal);
Picture tickPicture();
Picture cornerEmblem();
Picture upgradePicture(const std::string &holder);
Picture insigniaPicture(Metal metal);
// Palette {screen, black, white}.
Picture handCursor();
// Index 0 is see-through.
Picture helmetIcon();

// Where the corner emblem stands on its button and where the web circle lies over it, in
// emblem pixels: the centre of the 13 x 13 circle.
struct CornerPlacement
{
    // The button places its picture at ((W - w + 1) / 2, (H - h + 1) / 2).
    static constexpr int emblemX = (window::cornerButton.w - window::emblemWidth + 1) / 2;
    static constexpr int emblemY = (window::cornerButton.h - window::emblemHeight + 1) / 2;
    static constexpr int webCentreX =
        window::webCircle.x + window::webCircle.w / 2 - window::cornerButton.x - emblemX;
    static constexpr int webCentreY =
        window::webCircle.y + window::webCircle.h / 2 - window::cornerButton.y - emblemY;
};

} // namespace picturegen
