#pragma once

#include "Picture.h"

#include <string>

namespace picturegen {

// Drawing of every picture, cursor and icon of the program (in the *Art.cpp files). Each
// function returns a picture whose palette is exactly the colours its file holds.

enum class Metal
{
    Gold,
    Silver,
    Bronze
};

// The two 289 x 300 halves of the title picture, for window x 0 and x 111; pure blue is
// their see-through colour.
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
    // The button places its picture at ((W - w + 1) / 2, (H - h + 1) / 2): (1, 1) on the
    // 101 x 96 corner button.
    static constexpr int emblemX = 1;
    static constexpr int emblemY = 1;
    static constexpr int webCentreX = 338 + 6 - 294 - emblemX;
    static constexpr int webCentreY = 61 + 6 - 2 - emblemY;
};

} // namespace picturegen
