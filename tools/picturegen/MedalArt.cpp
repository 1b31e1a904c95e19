// The medals of the award grid's cells and the tick of the passcode grid's.

#include "Artwork.h"
#include "Shading.h"

#include <cmath>
#include <numbers>

namespace picturegen {

namespace {

// Draws the medals and the tick as pictures made of palette indexes. A style supplies the colours
// and the disc radius for one metal; the medal code lays the colours out in a fixed order, so the
// same index has the same role for each metal. Painting runs from back to front: ribbon, bar,
// loop, disc, then the emblem, with later parts covering earlier ones. The tick has a small
// palette of its own and shares no state with the medals.
struct MedalStyle
{
    std::vector<QRgb> metal; // 6 shades, dark to bright
    QRgb sparkle;
    std::vector<QRgb> ribbon; // dark, main, light
    std::vector<QRgb> stripe; // dark, main
    QRgb extra;               // one more shade the emblem uses
    QRgb deep;                // the outermost edge of the disc
    QRgb fold;                // the fold across the ribbon
    double radius;
};

// The values are matched to the fields by position, so reordering the fields means reordering all
// three lists. Bronze leaves the switch and takes the final return, which gives the function a
// result on every path.
MedalStyle style(Metal metal)
{
    switch (metal) {
    case Metal::Gold:
        return {{qRgb(92, 48, 0), qRgb(160, 96, 0), qRgb(208, 140, 16), qRgb(240, 184, 32),
                 qRgb(255, 220, 72), qRgb(255, 244, 160)},
                qRgb(255, 255, 255),
                {qRgb(110, 0, 0), qRgb(192, 16, 16), qRgb(240, 64, 48)},
                {qRgb(176, 140, 40), qRgb(248, 216, 88)},
                qRgb(132, 72, 0),
                qRgb(56, 24, 0),
                qRgb(72, 0, 0),
                13.6};
    case Metal::Silver:
        return {{qRgb(56, 60, 72), qRgb(104, 110, 124), qRgb(150, 156, 168), qRgb(188, 194, 204),
                 qRgb(220, 226, 234), qRgb(244, 248, 252)},
                qRgb(255, 255, 255),
                {qRgb(8, 24, 96), qRgb(24, 64, 176), qRgb(72, 120, 232)},
                {qRgb(168, 168, 176), qRgb(236, 236, 240)},
                qRgb(80, 84, 98),
                qRgb(32, 34, 44),
                qRgb(4, 12, 56),
                12.6};
    case Metal::Bronze:
        break;
    }
    return {{qRgb(56, 24, 8), qRgb(100, 48, 16), qRgb(140, 72, 28), qRgb(172, 100, 44),
             qRgb(200, 132, 68), qRgb(228, 168, 104)},
            qRgb(244, 204, 150),
            {qRgb(16, 56, 16), qRgb(32, 112, 32), qRgb(72, 160, 56)},
            {qRgb(120, 64, 24), qRgb(184, 116, 56)},
            qRgb(78, 36, 12),
            qRgb(34, 14, 4),
            qRgb(8, 32, 8),
            11.6};
}

} // namespace

Picture medalPicture(Metal metal)
{
    const MedalStyle s = style(metal);
    // The indexes used below depend on the lengths of the style's lists: 1 + 6 + 1 + 3 + 2 + 3
    // makes 16 entries. One more metal shade would move the sparkle, the ribbon and all later
    // entries up by one.
    std::vector<QRgb> palette{qRgb(0, 0, 0)};
    palette.insert(palette.end(), s.metal.begin(), s.metal.end());   // 1..6
    palette.push_back(s.sparkle);                                    // 7
    palette.insert(palette.end(), s.ribbon.begin(), s.ribbon.end()); // 8..10
    palette.insert(palette.end(), s.stripe.begin(), s.stripe.end()); // 11..12
    palette.push_back(s.extra);                                      // 13
    palette.push_back(s.deep);                                       // 14
    palette.push_back(s.fold);                                       // 15
    const int W = form::medalWidth, H = form::medalHeight;
    Picture p(W, H, palette, 0);
    const std::vector<int> ramp{1, 2, 3, 4, 5, 6};
    const std::vector<int> faceRamp{13, 2, 3, 4, 5};

    const double cx = 19, cy = 24;
    const double r = s.radius;
    // The first pixel row whose centre lies within the radius. For gold, 24 - 13.6 = 10.4 gives
    // row 11; silver gets 12 and bronze 13, so the ribbon grows longer as the disc gets smaller.
    const int top = int(std::ceil(cy - r));

    // Ribbon: a striped band hanging down to the suspension bar.
    const int rl = 12, rr = 26;
    for (int y = 0; y < top - 1; ++y)
        for (int x = rl; x <= rr; ++x) {
            int c;
            // The ribbon is 15 columns wide, so u runs from 0 to 14 and the stripes lie
            // symmetrically about u = 7.
            const int u = x - rl;
            if (metal == Metal::Gold)
                c = (u == 6 || u == 7 || u == 8) ? 12 : (u == 5 || u == 9) ? 11 : 9;
            else if (metal == Metal::Silver)
                c = (u == 3 || u == 11) ? 12 : (u == 4 || u == 10) ? 11 : 9;
            else
                c = (u == 7) ? 12 : (u == 6 || u == 8) ? 11 : 9;
            // The outermost columns override the stripe pattern: light on the left, dark on the
            // right.
            if (x == rl)
                c = 10;
            if (x == rr)
                c = 8;
            p.set(x, y, c);
        }
    // A fold shadow across the ribbon.
    for (int x = rl; x <= rr; ++x)
        if (p.at(x, 3) == 9)
            p.set(x, 3, 15);
    // Suspension bar.
    const int barY = top - 3;
    // 26 - 12 + 5 = 19 columns, from 10 to 28, so the bar sticks out two columns on each side of
    // the ribbon. It also covers the ribbon's last two rows.
    const Mask bar = Mask::rect(W, H, rl - 2, barY, rr - rl + 5, 3);
    fillRaised(p, bar, ramp, 0.6);
    // The small loop between bar and disc.
    const Mask loop = Mask::rect(W, H, int(cx) - 2, barY + 3, 5, top - barY - 2);
    // With barY at top - 3 the loop is a single row, at top, over columns 17 to 21. The disc comes
    // afterwards and so lies over it where they meet.
    fillRaised(p, loop, ramp, 0.55);

    const Mask disc = fillMedalDisc(p, cx, cy, r, 3.0, ramp);
    // The dark rim has to follow the disc's own shading, which would otherwise paint over it.
    p.fill(disc.innerEdge(), 14);
    const Mask face = Mask::disc(W, H, cx, cy, r - 3.0);

    switch (metal) {
    case Metal::Gold: {
        // A raised five-pointed star on a ring of fine beads.
        for (int i = 0; i < 20; ++i) {
            const double a = i * std::numbers::pi / 10.0;
            // Twenty beads stand 18 degrees apart on a circle of 13.6 - 4.6 = 9 pixels: i = 0
            // lands on (28, 24) and i = 5 on (19, 33), below the middle, since y grows downwards.
            const int bx = int(std::lround(cx + (r - 4.6) * std::cos(a)));
            const int by = int(std::lround(cy + (r - 4.6) * std::sin(a)));
            // Beads towards the light take the dark shade and the others the bright one, the
            // reverse of the star's ridges.
            p.set(bx, by, (std::cos(a) * lightX + std::sin(a) * lightY) > 0 ? 2 : 6);
        }
        const Mask star = starMask(W, H, cx, cy, r - 5.2, (r - 5.2) * 0.42);
        // The outline is clipped to the face, so it cannot run onto the rim.
        p.fill(star.outerEdge(false) & face, 13);
        fillRaised(p, star, ramp, 0.78);
        // Bright ridges from the middle out to the points.
        for (int i = 0; i < 5; ++i) {
            // -90 degrees points straight up, so the first ridge runs to the top point and the
            // others follow at 72 degrees.
            const double a = (-90.0 + i * 72.0) * std::numbers::pi / 180.0;
            // Half-pixel steps keep the rounded positions from leaving gaps along a ridge.
            for (double t = 0.0; t < r - 7.0; t += 0.5) {
                const int x = int(std::lround(cx + t * std::cos(a)));
                const int y = int(std::lround(cy + t * std::sin(a)));
                // Testing against the shrunken star keeps the ridges off its border pixels, whose
                // shading stays visible.
                if (star.eroded(false).at(x, y))
                    p.set(x, y, (std::cos(a) * lightX + std::sin(a) * lightY) > -0.3 ? 6 : 3);
            }
        }
        // The glint is a sparkle at (11, 15) with four bright neighbours, about 12 pixels from the
        // middle and thus on the rim, outside the face radius of 10.6.
        p.set(int(cx) - 8, int(cy) - 9, 7);
        p.set(int(cx) - 9, int(cy) - 9, 6);
        p.set(int(cx) - 8, int(cy) - 10, 6);
        p.set(int(cx) - 7, int(cy) - 9, 6);
        p.set(int(cx) - 8, int(cy) - 8, 6);
        break;
    }
    case Metal::Silver: {
        // Two raised chevrons, the sign of rank, under a small round boss.
        Mask chevrons(W, H);
        for (int k = 0; k < 2; ++k) {
            // Polygon corners have pixel centres at halves, while discs have them at whole
            // numbers. The chevron's point at cx + 0.5 and the boss at cx therefore share column
            // 19.
            const double y = cy - 3.5 + 5.5 * k;
            // clang-format off
            chevrons |= Mask::polygon(W, H, {{cx - 6.5, y + 1.5}, {cx + 0.5, y - 4},
                                             {cx + 7.5, y + 1.5}, {cx + 7.5, y + 4.5},
                                             {cx + 0.5, y - 1},   {cx - 6.5, y + 4.5}});
            // clang-format on
        }
        const Mask boss = Mask::disc(W, H, cx, cy - 7, 1.6);
        // Chevrons and boss are joined before the outline is taken, so that no outline pixel falls
        // inside either of them.
        p.fill((chevrons | boss).outerEdge(false) & face, 13);
        fillRaised(p, chevrons, ramp, 0.72);
        // The boss follows the chevrons because its lower part overlaps the point of the upper
        // one.
        fillSphere(p, boss, cx, cy - 7, 1.8, {3, 5, 7}, false);
        p.set(int(cx) - 7, int(cy) - 8, 7);
        break;
    }
    case Metal::Bronze: {
        // A plain raised ring around a single stud: the simplest of the three.
        const Mask ring = Mask::disc(W, H, cx, cy, 5.6) - Mask::disc(W, H, cx, cy, 3.4);
        const Mask stud = Mask::disc(W, H, cx, cy, 1.6);
        p.fill((ring | stud).outerEdge(false) & face, 13);
        p.fill(ring, [&](int x, int y) {
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The ring leaves out everything within 3.4 pixels of the middle, so d cannot be zero
            // here.
            const double facing = (dx * lightX + dy * lightY) / d;
            // 4.5 is halfway between the ring's radii, 3.4 and 5.6. The outer half brightens
            // towards the light and the inner half away from it, which makes the ring look
            // rounded.
            const double t = d > 4.5 ? 0.55 + 0.45 * facing : 0.55 - 0.45 * facing;
            return stepRamp({2, 3, 4, 5, 6}, t);
        });
        fillSphere(p, stud, cx, cy, 1.8, {3, 5, 7}, false);
        break;
    }
    }
    return p;
}

Picture tickPicture()
{
    enum
    {
        // The order must match the palette passed to the picture below, as these names serve as
        // its indexes.
        Black,
        Dark,
        Gold,
        Light
    };
    const int W = form::tickWidth, H = form::tickHeight;
    Picture p(W, H, {qRgb(0, 0, 0), qRgb(150, 72, 0), qRgb(255, 168, 0), qRgb(255, 232, 128)},
              Black);
    const Mask tick =
        Mask::polygon(W, H, {{2, 15}, {7, 11}, {11, 16}, {21, 3}, {25.5, 7}, {11.5, 26}});
    p.fill(tick, Gold);
    // Subtracting the copy moved down and right leaves the pixels whose upper left neighbour is
    // off, which form the lit edge.
    p.fill(tick - tick.shifted(1, 1), Light);
    // The opposite edge, less the pixels already lit: where the tick is so thin that a pixel
    // belongs to both edges, it stays light.
    p.fill(tick - tick.shifted(-1, -1) - (tick - tick.shifted(1, 1)), Dark);
    return p;
}

} // namespace picturegen
