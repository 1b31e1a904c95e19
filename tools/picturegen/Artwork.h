#pragma once

// Drawing of every picture, cursor and icon of the program (in the *Art.cpp files). Each
// function returns a picture whose palette is exactly the colours its file holds. A picture that
// must fit a control of the window or line up with one takes its numbers from the form's
// geometry (form::, window/FormGeometry.h).

#include "Picture.h"
#include "window/FormGeometry.h"

#include <string>

namespace picturegen {

enum class Metal
{
    Gold,
    Silver,
    Bronze
};

// The two halves of the title picture (see form::titleHalfWidth); pure blue is their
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
    static constexpr int emblemX = (form::cornerButton.w - form::emblemWidth + 1) / 2;
    static constexpr int emblemY = (form::cornerButton.h - form::emblemHeight + 1) / 2;
    static constexpr int webCentreX =
        form::webCircle.x + form::webCircle.w / 2 - form::cornerButton.x - emblemX;
    static constexpr int webCentreY =
        form::webCircle.y + form::webCircle.h / 2 - form::cornerButton.y - emblemY;
};

} // namespace picturegen
