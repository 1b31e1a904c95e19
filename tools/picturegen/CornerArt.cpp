// The emblem on the corner button, with the ring that the web circle lies over.

#include "Artwork.h"
#include "Raster.h"
#include "Shading.h"

#include <cmath>
#include <numbers>

namespace picturegen {

namespace {

// A 1-pixel circle line: the pixels whose centres lie within half a pixel of the radius.
Mask circleLine(int w, int h, double cx, double cy, double r)
{
    return Mask::disc(w, h, cx, cy, r + 0.5) - Mask::disc(w, h, cx, cy, r - 0.5);
}

} // namespace

Picture cornerEmblem()
{
    enum
    {
        Lime,
        Black
    };
    const int W = form::emblemWidth, H = form::emblemHeight;
    Picture p(W, H, {qRgb(0, 255, 0), qRgb(0, 0, 0)}, Lime);
    // The web ring sits where the 13 x 13 circle lies over the picture; the emblem is centred
    // on the same column above it.
    const double cx = CornerPlacement::webCentreX;
    const double ringY = CornerPlacement::webCentreY;
    const double cy = 45.0;

    Mask lines(W, H);
    lines |= circleLine(W, H, cx, cy, 44.0);
    lines |= circleLine(W, H, cx, cy, 35.0);
    // Sixteen stars around the band between the two circles.
    for (int i = 0; i < 16; ++i) {
        const double a = (i * 22.5 - 90.0 + 11.25) * std::numbers::pi / 180.0;
        const double sx = cx + 39.5 * std::cos(a), sy = cy + 39.5 * std::sin(a);
        lines |= starMask(W, H, sx, sy, 3.4, 1.4, i * 22.5 + 11.25);
    }
    // Inside: a planet crossed by its orbit, over a line to the small ring below.
    const double px = cx, py = cy - 6.0;
    lines |= circleLine(W, H, px, py, 13.0);
    const Mask planet = Mask::disc(W, H, px, py, 13.0);
    // Tilted about 19 degrees up (a 35-12-37 triangle) around the planet's centre pixel.
    const Mask orbit =
        ellipseMask(W, H, Affine::turn(35, -12, 37) * Affine::translation(px + 0.5, py + 0.5), 0, 0,
                    27.0, 7.5, true);
    // The orbit passes behind the planet above and in front of it below.
    Mask behind(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            behind.set(x, y, planet.at(x, y) && (y - py) < -(x - px) * 0.32);
    lines |= orbit - behind;
    // The small ring, with a short stem up to the orbit.
    lines |= circleLine(W, H, cx, ringY, 4.0);
    lines |= Mask::rect(W, H, int(cx), int(py) + 14, 1, int(ringY) - 5 - (int(py) + 14) + 1);
    // Two small sparkles in the sky of the emblem.
    for (const QPointF &s :
         {QPointF(cx - 22, cy - 20), QPointF(cx + 21, cy + 12), QPointF(cx - 17, cy + 17)}) {
        lines.set(int(s.x()), int(s.y()));
        lines.set(int(s.x()) - 1, int(s.y()));
        lines.set(int(s.x()) + 1, int(s.y()));
        lines.set(int(s.x()), int(s.y()) - 1);
        lines.set(int(s.x()), int(s.y()) + 1);
    }
    p.fill(lines, Black);
    return p;
}

} // namespace picturegen
