#pragma once

// The generator's own rasteriser: plane transforms, and filled and stroked outlines as masks.

#include "Mask.h"

#include <QPointF>

#include <vector>

namespace picturegen {

// The generator's own rasteriser. Shapes are turned into pixels here and nowhere else, so the
// pictures depend on this code alone and not on the rasteriser of whatever Qt builds them.
// Coordinates are pixel edges: pixel (x, y) covers x..x+1, y..y+1 and its centre is
// (x + 0.5, y + 0.5).

// A plane transform: (x, y) becomes (m11 x + m21 y + dx, m12 x + m22 y + dy). Products and
// inverses are worked out here with plain arithmetic, so a turned shape lands on the same
// pixels on every machine.
struct Affine
{
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // A turn by the angle whose cosine and sine are adjacent / hypotenuse and opposite /
    // hypotenuse of a whole-numbered right triangle (negative opposite: the other way, towards
    // negative y), without sine and cosine of the maths library, whose last digits may differ
    // between machines.
    static Affine turn(int adjacent, int opposite, int hypotenuse);

    QPointF map(QPointF p) const;
    std::vector<QPointF> map(const std::vector<QPointF> &points) const;
    Affine inverted() const;
    // First this transform, then `then`.
    Affine operator*(const Affine &then) const;
};

using Contour = std::vector<QPointF>;

enum class FillRule
{
    OddEven, // a pixel is inside when a ray from it crosses the outline an odd number of times
    Winding  // ... when the outline winds around it (holes need the other direction)
};

// The pixels of a width x height mask whose centres lie inside the closed contours (each one
// closed from its last point back to its first), the corners first snapped to 1/64 pixel. A
// centre exactly on the outline counts as inside where the shape lies to its left or above it:
// of two shapes that share an edge, each pixel goes to exactly one.
Mask fillContours(int width, int height, const std::vector<Contour> &contours,
                  FillRule rule = FillRule::OddEven);

// A line one pixel thick through the points, closed back to the first when `closed`. It takes
// one pixel in every column it crosses where it runs flatter than 45 degrees, one in every row
// where steeper: the pixel whose centre lies nearest to the line on that column or row.
Mask strokeLine(int width, int height, const Contour &points, bool closed = false);

// An ellipse of radii rx, ry around (cx, cy), placed by `t`: the pixels whose centres it
// covers, or (`outline`) the closed line along its edge.
Mask ellipseMask(int width, int height, const Affine &t, double cx, double cy, double rx, double ry,
                 bool outline = false);

} // namespace picturegen
