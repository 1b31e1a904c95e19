#pragma once

// Shading of the pictures with light from the upper left: raised shapes, discs, balls, cylinders
// and stars.

#include "Picture.h"

#include <vector>

namespace picturegen {

// Light falls from the upper left, as on the classic 3-D controls the pictures sit among.
constexpr double lightX = -0.6;
constexpr double lightY = -0.8;

// A raised shape: pixels whose upper-left neighbour lies outside take the bright end of the
// ramp, those whose lower-right neighbour lies outside the dark end, the rest `base`.
void fillRaised(Picture &p, const Mask &shape, const std::vector<int> &ramp, double base,
                int edge = 1);

// A disc of radius r around (cx, cy): a bevelled rim of width `rim` and a flat face with a
// soft gradient towards the light. Returns the disc's mask.
Mask fillMedalDisc(Picture &p, double cx, double cy, double r, double rim,
                   const std::vector<int> &ramp);

// A shaded ball: Lambert light from the upper left with a highlight.
void fillSphere(Picture &p, const Mask &shape, double cx, double cy, double r,
                const std::vector<int> &ramp, bool dither = true);

// A cylinder along y (or along x): bright towards the light, dark on the far side.
void fillCylinderY(Picture &p, const Mask &shape, double cx, double halfWidth,
                   const std::vector<int> &ramp, bool dither = true);
void fillCylinderX(Picture &p, const Mask &shape, double cy, double halfHeight,
                   const std::vector<int> &ramp, bool dither = true);

// 5-pointed star polygon (points up) as a mask.
Mask starMask(int width, int height, double cx, double cy, double outer, double inner,
              double rotationDegrees = 0.0, int points = 5);

} // namespace picturegen
