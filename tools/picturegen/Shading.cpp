// The shading fills: raised shapes, medal discs, balls and cylinders lit from the upper left,
// and star masks.

#include "Shading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace picturegen {

// Turns position into brightness: a fill works out a light value t from 0 (dark) to 1 (bright) for
// a pixel and lets ditherRamp or stepRamp turn it into a palette index, so a ramp has to run from
// dark to bright. Balls and cylinders share one choice between dithered and stepped. Nothing is
// kept between calls; pixels go straight into the given Picture, and later fills cover earlier
// ones. The star outline alone paints nothing and only returns a mask.
void fillRaised(Picture &p, const Mask &shape, const std::vector<int> &ramp, double base, int edge)
{
    const Mask lit = shape - shape.shifted(edge, edge);
    const Mask dark = shape - shape.shifted(-edge, -edge);
    p.fill(shape, [&](int x, int y) { return ditherRamp(ramp, base, x, y); });
    p.fill(dark, ramp.front());
    p.fill(lit, ramp.back());
}

Mask fillMedalDisc(Picture &p, double cx, double cy, double r, double rim,
                   const std::vector<int> &ramp)
{
    const Mask disc = Mask::disc(p.width(), p.height(), cx, cy, r);
    p.fill(disc, [&](int x, int y) {
        const double dx = x - cx, dy = y - cy;
        const double d = std::sqrt(dx * dx + dy * dy);
        // (lightX, lightY) has length 1, so this is the cosine between the outward direction and
        // the light, from -1 to 1. The exact centre has no direction and would divide by zero.
        const double facing = d > 0 ? (dx * lightX + dy * lightY) / d : 0.0;
        double t;
        if (d > r - rim / 2)
            t = 0.55 + 0.45 * facing; // outer slope of the rim faces outwards
        else if (d > r - rim)
            t = 0.5 - 0.4 * facing; // inner slope faces the middle
        else
            t = 0.5 + 0.18 * (dx * lightX + dy * lightY) / r;
        return ditherRamp(ramp, t, x, y);
    });
    return disc;
}

namespace {

int ramped(const std::vector<int> &ramp, double t, int x, int y, bool dither)
{
    return dither ? ditherRamp(ramp, t, x, y) : stepRamp(ramp, t);
}

// How much light a cylinder's surface takes at `offset` from its axis (-1 to 1, across it).
double cylinderLight(double offset)
{
    // Clamping keeps the root real for pixels beyond the half width. Offset -0.6 gives 0.36 + 0.64
    // = 1, full light; offset 0.8 gives 0, leaving the 0.05 floor.
    const double u = std::clamp(offset, -1.0, 1.0);
    const double nz = std::sqrt(1.0 - u * u);
    const double l = std::max(0.0, -u * 0.6 + nz * 0.8);
    return std::clamp(0.05 + 0.95 * l, 0.0, 1.0);
}

} // namespace

void fillSphere(Picture &p, const Mask &shape, double cx, double cy, double r,
                const std::vector<int> &ramp, bool dither)
{
    p.fill(shape, [&](int x, int y) {
        const double nx = (x - cx) / r, ny = (y - cy) / r;
        const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
        // Light from the upper left and towards the viewer.
        const double l = std::max(0.0, -nx * 0.5 - ny * 0.6 + nz * 0.62);
        // Squaring narrows the bright area, and the 1.15 drives t past 1 near the light so that
        // the clamp leaves a flat highlight. The middle of the ball gets about 0.5.
        const double t = std::clamp(0.1 + 0.9 * l * l * 1.15, 0.0, 1.0);
        return ramped(ramp, t, x, y, dither);
    });
}

void fillCylinderY(Picture &p, const Mask &shape, double cx, double halfWidth,
                   const std::vector<int> &ramp, bool dither)
{
    p.fill(shape, [&](int x, int y) {
        return ramped(ramp, cylinderLight((x - cx) / halfWidth), x, y, dither);
    });
}

void fillCylinderX(Picture &p, const Mask &shape, double cy, double halfHeight,
                   const std::vector<int> &ramp, bool dither)
{
    p.fill(shape, [&](int x, int y) {
        return ramped(ramp, cylinderLight((y - cy) / halfHeight), x, y, dither);
    });
}

Mask starMask(int width, int height, double cx, double cy, double outer, double inner,
              double rotationDegrees, int points)
{
    std::vector<QPointF> poly;
    for (int i = 0; i < points * 2; ++i) {
        // Minus 90 degrees puts the first, outer corner at the top, as y grows downwards.
        const double a = (rotationDegrees - 90.0 + i * 180.0 / points) * std::numbers::pi / 180.0;
        const double rr = (i % 2 == 0) ? outer : inner;
        poly.emplace_back(cx + 0.5 + rr * std::cos(a), cy + 0.5 + rr * std::sin(a));
    }
    return Mask::polygon(width, height, poly);
}

} // namespace picturegen
