// The word pictures of the button bar and the arrows of the steppers.

#include "Artwork.h"
#include "BitmapFont.h"

namespace picturegen {

namespace {

constexpr int buttonWidth = 56;
constexpr int buttonHeight = 27;
enum ButtonColour
{
    Lime,
    Ink,
    Engraving
};

// An engraved stroke: black on the mask, white one pixel below and to the right, so that it
// reads as cut into the button face once the lime is gone.
void engrave(Picture &p, const Mask &stroke)
{
    p.fill(stroke.shifted(1, 1) - stroke, Engraving);
    p.fill(stroke, Ink);
}

} // namespace

Picture buttonPicture(const std::string &word, bool leftEnd, bool rightEnd)
{
    Picture p(buttonWidth, buttonHeight, {qRgb(0, 255, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)},
              Lime);
    // The frame runs a little inside the face, so that it reads as one frame around the
    // whole row and not as a second button edge; its ends have rounded corners.
    const int top = 4;
    const int bottom = 22;
    const int left = 3;
    const int right = buttonWidth - 4;
    const int x0 = leftEnd ? left + 2 : 0;
    const int x1 = rightEnd ? right - 2 : buttonWidth - 1;
    Mask frame(buttonWidth, buttonHeight);
    frame |= Mask::rect(buttonWidth, buttonHeight, x0, top, x1 - x0 + 1, 1);
    frame |= Mask::rect(buttonWidth, buttonHeight, x0, bottom, x1 - x0 + 1, 1);
    if (leftEnd) {
        frame |= Mask::rect(buttonWidth, buttonHeight, left, top + 2, 1, bottom - top - 3);
        frame.set(left + 1, top + 1);
        frame.set(left + 1, bottom - 1);
    }
    if (rightEnd) {
        frame |= Mask::rect(buttonWidth, buttonHeight, right, top + 2, 1, bottom - top - 3);
        frame.set(right - 1, top + 1);
        frame.set(right - 1, bottom - 1);
    }
    engrave(p, frame);

    const BitmapFont &font = BitmapFont::bold();
    const int inner = leftEnd ? left + 1 : 0;
    const int innerRight = rightEnd ? right : buttonWidth;
    const int x = inner + (innerRight - inner - font.textWidth(word) + 1) / 2;
    const int y = (buttonHeight - font.height()) / 2;
    engrave(p, font.render(buttonWidth, buttonHeight, x, y, word));
    return p;
}

Picture arrowPicture(bool pointsRight)
{
    enum
    {
        Black,
        Aqua,
        Teal,
        Olive
    };
    const int S = form::stepperSize;
    Picture p(S, S, {qRgb(0, 0, 0), qRgb(0, 255, 255), qRgb(0, 128, 128), qRgb(128, 128, 0)},
              Black);
    const Mask all = p.full();
    p.fill(all.innerEdge(false), Aqua);
    // A triangle 13 high, 7 deep, its middle row on the picture's middle row.
    const int mid = S / 2;
    Mask arrow(S, S);
    for (int dy = -6; dy <= 6; ++dy) {
        const int depth = 7 - (dy < 0 ? -dy : dy);
        for (int i = 0; i < depth; ++i)
            arrow.set(pointsRight ? mid - 3 + i : mid + 3 - i, mid + dy);
    }
    p.fill(arrow, Aqua);
    // Shade the lower slope so the arrow stands out of the black face.
    Mask lower(S, S);
    for (int y = mid + 1; y < S; ++y)
        for (int x = 0; x < S; ++x)
            lower.set(x, y, arrow.at(x, y) && !arrow.at(x, y + 1));
    p.fill(lower, Teal);
    p.set(0, S - 1, Olive);
    return p;
}

} // namespace picturegen
