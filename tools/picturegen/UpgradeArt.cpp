// The pictures of the bonus items down the left of the editor panel.

#include "Artwork.h"
#include "Raster.h"
#include "Shading.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace picturegen {

namespace {

constexpr int W = form::upgradeWidth;
constexpr int H = form::upgradeHeight;
// Symmetric drawings mirror around this line (pixel edges: columns 0-21 | 22-43).
constexpr double axis = 22.0;
constexpr double ringCx = 21.5;
constexpr double ringCy = 23.0;

// The pictures are tinted by XOR with navy, which flips the top bit of blue; every shade ramp
// keeps blue on one side of 128, so a tinted ramp is still a ramp, only in other colours.

// A polygon symmetric about the axis, from its right half given as (offset from axis, y).
Contour mirrored(const Contour &rightHalf)
{
    Contour poly;
    for (const QPointF &pt : rightHalf)
        poly.emplace_back(axis + pt.x(), pt.y());
    for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it)
        poly.emplace_back(axis - it->x(), it->y());
    return poly;
}

Mask poly(const Contour &polygon, const Affine &t = Affine())
{
    return Mask::polygon(W, H, t.map(polygon));
}

// Two separate shapes: the right one, given as (offset from axis, y), and its mirror image.
Mask polyPair(const Contour &right)
{
    Contour r, l;
    for (const QPointF &pt : right) {
        r.emplace_back(axis + pt.x(), pt.y());
        l.emplace_back(2 * axis - (axis + pt.x()), pt.y());
    }
    return poly(r) | poly(l);
}

Mask circleLine(double cx, double cy, double r)
{
    return Mask::disc(W, H, cx, cy, r + 0.5) - Mask::disc(W, H, cx, cy, r - 0.5);
}

struct Ordnance
{
    std::vector<int> body;  // 5 shades
    std::vector<int> metal; // 4 shades
    std::vector<int> flame; // 3 shades
    int ringDark;
    int ringBright;
    int glow;
};

// Palette of the six ordnance pictures: black, body, metal, flame, ring, glow.
std::vector<QRgb> ordnancePalette(bool red)
{
    std::vector<QRgb> p{qRgb(0, 0, 0)};
    if (red)
        p.insert(p.end(), {qRgb(80, 0, 0), qRgb(136, 8, 8), qRgb(196, 24, 16), qRgb(240, 72, 48),
                           qRgb(255, 150, 120)});
    else
        p.insert(p.end(), {qRgb(112, 64, 0), qRgb(176, 116, 0), qRgb(228, 176, 0),
                           qRgb(255, 218, 40), qRgb(255, 244, 124)});
    p.insert(p.end(),
             {qRgb(70, 74, 132), qRgb(112, 116, 152), qRgb(164, 168, 190), qRgb(220, 224, 236)});
    p.insert(p.end(), {qRgb(255, 92, 0), qRgb(255, 172, 0), qRgb(255, 240, 112)});
    if (red)
        p.insert(p.end(), {qRgb(112, 0, 24), qRgb(255, 40, 40)});
    else
        p.insert(p.end(), {qRgb(120, 96, 0), qRgb(255, 236, 0)});
    p.push_back(qRgb(255, 255, 230));
    return p;
}

const Ordnance ordnance{{1, 2, 3, 4, 5}, {6, 7, 8, 9}, {10, 11, 12}, 13, 14, 15};

// Rings around the ordnance; seekers get the cross-hair ticks of a homing sight.
void drawRings(Picture &p, const Ordnance &o, bool seeker)
{
    p.fill(circleLine(ringCx, ringCy, 20.5), o.ringBright);
    if (seeker) {
        Mask dashed = circleLine(ringCx, ringCy, 17.5);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double a = std::atan2(y - ringCy, x - ringCx) * 180.0 / std::numbers::pi;
                // Dashes of 15 degrees, their ends off any angle a pixel centre can lie at.
                const int seg = int(std::floor((a + 187.5) / 15.0));
                if (seg % 2 == 1)
                    dashed.set(x, y, false);
            }
        p.fill(dashed, o.ringDark);
        for (int k = 0; k < 4; ++k) {
            const double a = (45.0 + 90.0 * k) * std::numbers::pi / 180.0;
            for (double r = 13.5; r <= 19.5; r += 0.5)
                p.set(int(std::lround(ringCx + r * std::cos(a))),
                      int(std::lround(ringCy + r * std::sin(a))), o.ringBright);
        }
    } else {
        p.fill(circleLine(ringCx, ringCy, 18.5), o.ringDark);
        for (int k = 0; k < 4; ++k) {
            const double a = (45.0 + 90.0 * k) * std::numbers::pi / 180.0;
            const int x = int(std::lround(ringCx + 19.5 * std::cos(a)));
            const int y = int(std::lround(ringCy + 19.5 * std::sin(a)));
            p.set(x, y, o.ringBright);
            p.set(x - 1, y, o.ringBright);
            p.set(x + 1, y, o.ringBright);
            p.set(x, y - 1, o.ringBright);
            p.set(x, y + 1, o.ringBright);
        }
    }
}

// Shading of a round body along its own vertical axis, seen through transform t.
void shadeRound(Picture &p, const Mask &m, const Affine &t, double halfWidth,
                const std::vector<int> &ramp)
{
    const Affine inv = t.inverted();
    p.fill(m, [&](int x, int y) {
        const QPointF local = inv.map(QPointF(x + 0.5, y + 0.5));
        const double u = std::clamp((local.x() - axis) / halfWidth, -1.0, 1.0);
        const double nz = std::sqrt(1.0 - u * u);
        const double l = std::max(0.0, -u * 0.65 + nz * 0.76);
        return ditherRamp(ramp, 0.08 + 0.92 * l * l, x, y);
    });
}

// A missile, nose up, about 34 pixels long at scale 1; t places it.
void drawMissile(Picture &p, const Ordnance &o, const Affine &t, bool withFlame)
{
    const Mask nose = poly(mirrored({{0.5, 6}, {1.5, 9}, {2.5, 12}, {3, 14}}), t);
    const Mask body = poly(mirrored({{3, 13.5}, {3, 32}}), t);
    const Mask fins = poly(mirrored({{3, 24}, {7.5, 31}, {7.5, 34.5}, {3, 32.5}}), t) - body;
    const Mask nozzle = poly(mirrored({{2, 32}, {2.5, 35}}), t) - body;
    if (withFlame) {
        const Mask flame = poly(mirrored({{2, 35}, {1.5, 38}, {0.5, 42}}), t);
        p.fill(flame, [&](int x, int y) {
            const QPointF l = t.inverted().map(QPointF(x + 0.5, y + 0.5));
            const double d = std::abs(l.x() - axis);
            return d < 0.8 && l.y() < 39 ? o.flame[2] : (d < 1.5 ? o.flame[1] : o.flame[0]);
        });
    }
    p.fill(fins, [&](int x, int y) { return ditherRamp(o.body, 0.45, x, y); });
    p.fill(fins - fins.shifted(1, 1), o.body[4]);
    p.fill(fins - fins.shifted(-1, -1), o.body[0]);
    shadeRound(p, body, t, 3.0, o.body);
    shadeRound(p, nose, t, 3.0, o.metal);
    shadeRound(p, nozzle, t, 2.5, o.metal);
    // A metal band behind the warhead.
    const Mask band = poly(mirrored({{3, 19}, {3, 20.5}}), t) & body;
    shadeRound(p, band, t, 3.0, o.metal);
}

Picture missilePicture(bool red, bool seeker)
{
    Picture p(W, H, ordnancePalette(red), 0);
    drawRings(p, ordnance, seeker);
    drawMissile(p, ordnance, Affine::translation(0, 0.5), true);
    p.set(21, 6, ordnance.glow);
    return p;
}

Picture clusterPicture()
{
    Picture p(W, H, ordnancePalette(true), 0);
    drawRings(p, ordnance, true);
    // Three small missiles fanned out from one launcher.
    // Fanned out by about 23 degrees each way (a 12-5-13 triangle).
    for (int side : {-1, 1, 0}) {
        const Affine t = Affine::translation(0, 4.0) * Affine::translation(-axis, -40.0) *
                         Affine::scaling(0.78, 0.78) *
                         (side == 0 ? Affine() : Affine::turn(12, 5 * side, 13)) *
                         Affine::translation(axis, 40.0);
        drawMissile(p, ordnance, t, side == 0);
    }
    // The clamp that holds them.
    const Mask clamp = poly(mirrored({{5, 33}, {5, 36}}));
    p.fill(clamp, ordnance.metal[1]);
    p.fill(clamp - clamp.shifted(0, 1), ordnance.metal[3]);
    p.fill(clamp - clamp.shifted(0, -1), ordnance.metal[0]);
    p.set(21, 17, ordnance.glow);
    return p;
}

Picture torpedoPicture(bool red, bool seeker)
{
    Picture p(W, H, ordnancePalette(red), 0);
    drawRings(p, ordnance, seeker);
    // A long round-nosed body, a glowing warhead, four fins and a ducted tail.
    const Mask hull = poly(mirrored({{1.5, 5}, {3, 6}, {4, 8}, {4.5, 10.5}, {4.5, 31}, {3, 35}}));
    const Mask fins =
        polyPair({{4.5, 27}, {8, 32}, {8, 35}, {4.5, 33}}) | poly(mirrored({{0.5, 30}, {0.5, 39}}));
    p.fill(fins, [&](int x, int y) { return ditherRamp(ordnance.metal, 0.5, x, y); });
    p.fill(fins - fins.shifted(1, 1), ordnance.metal[3]);
    p.fill(fins - fins.shifted(-1, -1), ordnance.metal[0]);
    shadeRound(p, hull, Affine(), 4.5, ordnance.body);
    const Mask cap = Mask::ellipse(W, H, ringCx, 8.6, 3.6, 3.6) & hull;
    p.fill(cap, [&](int x, int y) {
        const double u = (x - ringCx + 0.8) / 3.6, v = (y - 7.8) / 3.6;
        const double d = std::sqrt(u * u + v * v);
        return d < 0.4 ? ordnance.glow : d < 0.8 ? ordnance.flame[2] : ordnance.flame[1];
    });
    for (double y : {12.0, 24.5}) {
        const Mask band = poly(mirrored({{5, y}, {5, y + 1.5}})) & hull;
        shadeRound(p, band, Affine(), 4.5, ordnance.metal);
    }
    // Tail duct: a ring seen from the side, around the propeller.
    const Mask duct = poly(mirrored({{6, 35}, {6, 38}}));
    const Mask hole = poly(mirrored({{4.5, 36}, {4.5, 37}}));
    shadeRound(p, duct - hole, Affine(), 6.0, ordnance.metal);
    p.fill(hole, ordnance.metal[0]);
    p.fill(poly(mirrored({{0.5, 35.5}, {0.5, 37.5}})), ordnance.metal[2]);
    // Wake.
    for (int i = 0; i < 2; ++i) {
        p.set(20 - i, 40 + 2 * i, ordnance.flame[0]);
        p.set(23 + i, 40 + 2 * i, ordnance.flame[0]);
    }
    p.set(21, 41, ordnance.flame[1]);
    p.set(22, 41, ordnance.flame[1]);
    return p;
}

Picture bombPicture()
{
    Picture p(W, H, ordnancePalette(false), 0);
    drawRings(p, ordnance, false);
    // Nose down: a round body tapering up to a box of fins.
    const Mask body =
        Mask::ellipse(W, H, ringCx, 26.0, 7.6, 10.5) | poly(mirrored({{2.5, 11}, {6.5, 21}}));
    shadeRound(p, body, Affine(), 7.6, ordnance.body);
    // Two dark bands.
    for (double y : {22.0, 25.0}) {
        const Mask band = poly(mirrored({{8, y}, {8, y + 1.5}})) & body;
        shadeRound(p, band, Affine(), 7.6,
                   {ordnance.metal[0], ordnance.metal[1], ordnance.metal[2]});
    }
    // Box fins: a frame with a cross inside.
    const Mask box = poly(mirrored({{6, 4}, {6, 12}})) - poly(mirrored({{5, 5}, {5, 11}}));
    const Mask cross = poly(mirrored({{0.5, 4}, {0.5, 12}})) | poly(mirrored({{6, 7.5}, {6, 8.5}}));
    p.fill(box | cross, ordnance.metal[2]);
    p.fill((box | cross) - (box | cross).shifted(1, 1), ordnance.metal[3]);
    p.fill((box | cross) - (box | cross).shifted(-1, -1), ordnance.metal[0]);
    const Mask stem = poly(mirrored({{2.5, 11}, {2.5, 13}}));
    shadeRound(p, stem, Affine(), 2.5, ordnance.metal);
    // Fuze at the nose.
    const Mask fuze = poly(mirrored({{1.5, 36.5}, {1, 39}}));
    shadeRound(p, fuze, Affine(), 1.5, ordnance.metal);
    p.set(20, 40, ordnance.flame[2]);
    p.set(23, 40, ordnance.flame[2]);
    p.set(18, 19, ordnance.glow);
    p.set(21, 41, ordnance.flame[0]);
    p.set(22, 41, ordnance.flame[1]);
    return p;
}

struct Craft
{
    std::vector<int> hull;  // 5 shades
    std::vector<int> metal; // 3 shades
    std::vector<int> glass; // 2 shades
    std::vector<int> glow;  // 3 shades
    int extra;
    int extra2;
};

const Craft craft{{1, 2, 3, 4, 5}, {6, 7, 8}, {9, 10}, {11, 12, 13}, 14, 15};

// The starfighter: long nose, swept wings with cannons at the tips, two engines.
Picture starfighter(bool blue)
{
    // Entry by entry: GCC 12 warns falsely (-Wstringop-overflow) about a vector's insert of a list.
    std::vector<QRgb> pal;
    const auto add = [&pal](std::initializer_list<QRgb> colours) {
        for (const QRgb c : colours)
            pal.push_back(c);
    };
    add({qRgb(0, 0, 0)});
    if (blue)
        add({qRgb(12, 28, 132), qRgb(24, 64, 180), qRgb(52, 108, 224), qRgb(110, 164, 250),
             qRgb(200, 228, 255)});
    else
        add({qRgb(0, 64, 8), qRgb(16, 112, 24), qRgb(40, 168, 40), qRgb(112, 220, 72),
             qRgb(200, 255, 120)});
    add({qRgb(72, 76, 132), qRgb(132, 136, 168), qRgb(200, 204, 224)});
    add({qRgb(20, 40, 60), qRgb(120, 230, 255)});
    add({qRgb(255, 96, 0), qRgb(255, 184, 32), qRgb(255, 250, 160)});
    if (blue)
        add({qRgb(40, 90, 200), qRgb(150, 210, 255)}); // shield bubble
    else
        add({qRgb(255, 32, 0), qRgb(255, 200, 180)}); // laser bolts
    Picture p(W, H, pal, 0);
    const Craft &c = craft;

    const Mask wings = poly(mirrored({{2, 21}, {16.5, 31}, {16.5, 36}, {3, 34}}));
    const Mask canards = poly(mirrored({{1.5, 11}, {6, 15}, {6, 16}, {2.5, 16}}));
    const Mask engines = polyPair({{3, 29}, {6.5, 29}, {6.5, 41}, {3, 41}});
    const Mask fuselage =
        poly(mirrored({{0.5, 2}, {1.5, 6}, {2.5, 12}, {3, 20}, {3, 38}, {2, 41}}));
    const Mask cannons = polyPair({{15.5, 22}, {17.5, 22}, {17.5, 37}, {15.5, 37}});

    if (blue) {
        // Shield: a thin bubble of light around the craft.
        Mask bubble = Mask::ellipse(W, H, ringCx, 23.0, 21.0, 22.5) -
                      Mask::ellipse(W, H, ringCx, 23.0, 20.0, 21.5);
        p.fill(bubble, [&](int x, int y) {
            const bool bright = (x - ringCx) * lightX + (y - 23.0) * lightY > 8.0;
            return bright ? c.extra2 : c.extra;
        });
    } else {
        // Laser bolts ahead of the wing cannons.
        for (double side : {-1.0, 1.0}) {
            const int x = int(axis + side * 16.5 - (side < 0 ? 1 : 0));
            for (int y = 4; y <= 17; ++y) {
                if (y == 11 || y == 12)
                    continue;
                p.set(x, y, (y == 5 || y == 14) ? c.extra2 : c.extra);
            }
        }
    }
    // Wings: flat plates lit from the upper left, darker towards the tips.
    p.fill(wings, [&](int x, int y) {
        const double t = 0.75 - 0.35 * std::abs(x + 0.5 - axis) / 17.0 - 0.1 * (y - 21) / 15.0;
        return ditherRamp(c.hull, t, x, y);
    });
    p.fill(wings - wings.shifted(0, 1), c.hull[4]);
    p.fill(wings - wings.shifted(0, -1), c.hull[0]);
    // A stripe along each wing.
    for (double side : {-1.0, 1.0})
        for (int i = 0; i < 10; ++i) {
            const double x = axis + side * (5.0 + i);
            const double y = 27.5 + i * 0.75;
            p.set(int(std::floor(x)) - (side < 0 ? 1 : 0), int(y), c.glow[0]);
        }
    p.fill(cannons, c.metal[1]);
    p.fill(cannons - cannons.shifted(1, 0), c.metal[2]);
    p.fill(cannons - cannons.shifted(0, 1), c.metal[2]);
    p.fill(engines, c.metal[1]);
    p.fill(engines - engines.shifted(1, 0), c.metal[2]);
    p.fill(engines - engines.shifted(-1, 0), c.metal[0]);
    p.fill(engines - engines.shifted(0, 1), c.metal[2]);
    shadeRound(p, fuselage, Affine(), 3.0, c.hull);
    p.fill(canards, c.hull[2]);
    p.fill(canards - canards.shifted(0, 1), c.hull[4]);
    // Cockpit canopy.
    const Mask canopy = Mask::ellipse(W, H, ringCx, 15.0, 1.6, 3.6);
    p.fill(canopy, c.glass[0]);
    p.set(21, 13, c.glass[1]);
    p.set(21, 14, c.glass[1]);
    p.fill((wings | fuselage | engines | cannons).outerEdge(false) -
               (wings | fuselage | engines | cannons | canards),
           0);
    // Engine exhausts.
    for (double side : {-1.0, 1.0}) {
        const int x0 = int(axis + side * 3.0) - (side < 0 ? 3 : 0);
        for (int dx = 0; dx < 4; ++dx) {
            p.set(x0 + dx, 41, c.glow[1]);
            p.set(x0 + dx, 42, (dx == 1 || dx == 2) ? c.glow[2] : c.glow[0]);
            if (dx == 1 || dx == 2)
                p.set(x0 + dx, 43, c.glow[0]);
        }
    }
    return p;
}

// Wedge-winged fighter: a short pod between two big forward-pointing wedges.
Picture wedgeFighter()
{
    std::vector<QRgb> pal{
        qRgb(0, 0, 0),       qRgb(48, 50, 130),   qRgb(80, 84, 148),  qRgb(116, 120, 170),
        qRgb(160, 164, 200), qRgb(212, 216, 240), qRgb(96, 0, 0),     qRgb(168, 16, 16),
        qRgb(236, 48, 32),   qRgb(36, 8, 8),      qRgb(255, 120, 90), qRgb(60, 120, 200),
        qRgb(120, 200, 255), qRgb(220, 250, 255), qRgb(30, 32, 128),  qRgb(255, 200, 80)};
    Picture p(W, H, pal, 0);
    enum
    {
        S1 = 1,
        S2,
        S3,
        S4,
        S5,
        R1,
        R2,
        R3,
        G1,
        G2,
        E1,
        E2,
        E3,
        Deep,
        Lamp
    };
    const std::vector<int> steel{S1, S2, S3, S4, S5};
    const Mask wings = poly(mirrored({{3, 16}, {19.5, 2}, {15, 39}, {3, 33}}));
    // Twin guns at the front of the pod.
    const Mask guns = polyPair({{1, 6}, {2.5, 6}, {2.5, 13}, {1, 13}});
    const Mask pod = poly(mirrored({{1.5, 12}, {3.5, 15}, {4, 30}, {3, 36}, {1.5, 38}}));
    // Wing plates: dark panels in a bright frame, with ribs fanning out from the pod.
    p.fill(wings, [&](int x, int) { return x + 0.5 < axis ? S2 : S1; });
    Mask ribs(W, H);
    for (double side : {-1.0, 1.0})
        for (const QPointF &end : {QPointF(17.0, 12.0), QPointF(15.5, 24.0), QPointF(14.0, 35.0)})
            for (double u = 0.0; u <= 1.0; u += 0.02) {
                const double rx = 3.5 + (end.x() - 3.5) * u;
                const double ry = 24.0 + (end.y() - 24.0) * u;
                ribs.set(int(std::floor(axis + side * rx - (side < 0 ? 1e-9 : 0))), int(ry));
            }
    p.fill(ribs & wings, S3);
    const Mask frameEdge = wings.innerEdge(false);
    p.fill(frameEdge, [&](int x, int y) {
        const bool lit = !wings.at(x - 1, y) || !wings.at(x, y - 1);
        return lit ? S5 : Deep;
    });
    // Red wedge stripes along the leading edges.
    Mask stripes(W, H);
    for (double side : {-1.0, 1.0}) {
        Contour s;
        for (const QPointF &pt : Contour{{4.5, 18}, {17.5, 6.5}, {17, 9}, {5, 21}})
            s.emplace_back(axis + side * pt.x(), pt.y());
        stripes |= poly(s);
    }
    stripes = stripes & wings.eroded(false);
    p.fill(stripes, R2);
    p.fill(stripes - stripes.shifted(0, 1), R3);
    p.fill(stripes - stripes.shifted(0, -1), R1);
    // The pod.
    p.fill(guns, S4);
    p.fill(guns - guns.shifted(-1, 0), S2);
    shadeRound(p, pod, Affine(), 4.0, {S1, S2, S3, S4, S5});
    const Mask glass = Mask::ellipse(W, H, ringCx, 18.5, 2.0, 3.5);
    p.fill(glass, [&](int x, int y) { return (x < 22 && y < 18) ? R3 : (y > 20 ? G1 : R1); });
    p.set(21, 17, G2);
    // Twin engines glowing at the back of the pod.
    for (int x : {19, 20, 23, 24}) {
        p.set(x, 38, E1);
        p.set(x, 39, (x == 20 || x == 23) ? E3 : E2);
        p.set(x, 40, E1);
    }
    p.set(21, 37, R1);
    p.set(22, 37, R1);
    // Wingtip lamps.
    p.set(3, 3, Lamp);
    p.set(40, 3, Lamp);
    p.fill((wings | pod | guns).outerEdge(false), 0);
    return p;
}

// Disc-shaped freighter: a round hull with a dome, radial frames and an engine band behind.
Picture discFreighter()
{
    std::vector<QRgb> pal{
        qRgb(0, 0, 0),       qRgb(56, 50, 36),    qRgb(96, 88, 66),    qRgb(140, 130, 100),
        qRgb(184, 172, 124), qRgb(226, 214, 126), qRgb(28, 24, 16),    qRgb(40, 90, 200),
        qRgb(120, 190, 255), qRgb(230, 250, 255), qRgb(24, 40, 60),    qRgb(120, 220, 240),
        qRgb(200, 60, 20),   qRgb(255, 160, 60),  qRgb(250, 240, 200), qRgb(120, 112, 88)};
    Picture p(W, H, pal, 0);
    enum
    {
        H1 = 1,
        H2,
        H3,
        H4,
        H5,
        Seam,
        E1,
        E2,
        E3,
        G1,
        G2,
        L1,
        L2,
        Shine,
        Panel
    };
    const std::vector<int> hull{H1, H2, H3, H4, H5};
    const double cx = ringCx, cy = 23.5, r = 19.0;
    const Mask disc = Mask::disc(W, H, cx, cy, r);
    p.fill(disc, [&](int x, int y) {
        const double nx = (x - cx) / r, ny = (y - cy) / r;
        const double d = std::sqrt(nx * nx + ny * ny);
        // A flat saucer: the rim slopes, the top is almost level.
        const double facing = d > 0 ? (nx * lightX + ny * lightY) / d : 0.0;
        if (d > 0.8) // the sloping rim: lit on the upper left
            return facing > 0.35 ? H5 : (facing > -0.2 ? H3 : (facing > -0.7 ? H2 : H1));
        // Hull plates, alternating between neighbouring segments.
        const double a = std::atan2(ny, nx) * 180.0 / std::numbers::pi + 360.0;
        const int segment = int((a + 22.5) / 45.0);
        return (d > 12.0 / r && segment % 2 == 0) ? H3 : H4;
    });
    // Panel seams: an inner ring and eight radial frames.
    p.fill(circleLine(cx, cy, 12.0) & disc, Seam);
    for (int k = 0; k < 8; ++k) {
        const double a = (22.5 + 45.0 * k) * std::numbers::pi / 180.0;
        for (double rr = 12.5; rr < r - 1.0; rr += 0.5)
            p.set(int(std::lround(cx + rr * std::cos(a))), int(std::lround(cy + rr * std::sin(a))),
                  Seam);
    }
    // Four hatches between the frames.
    for (int k = 0; k < 4; ++k) {
        const double a = (45.0 + 90.0 * k) * std::numbers::pi / 180.0;
        const int hx = int(std::lround(cx + 15.5 * std::cos(a)));
        const int hy = int(std::lround(cy + 15.5 * std::sin(a)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                p.set(hx + dx, hy + dy, (dx == 0 && dy == 0) ? Panel : H2);
    }
    // Central dome.
    const Mask dome = Mask::disc(W, H, cx, cy, 6.5);
    fillSphere(p, dome, cx, cy, 6.5, {H2, H3, H4, H5, Shine}, true);
    p.fill(circleLine(cx, cy, 6.5), Seam);
    // Cockpit windows at the front.
    for (int x = 19; x <= 24; ++x)
        p.set(x, 7, (x == 20) ? G2 : G1);
    for (int x = 20; x <= 23; ++x)
        p.set(x, 8, G1);
    // Engine band along the rear edge.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
            if (a > 52 && a < 128 && d > r - 2.5 && d <= r + 0.5)
                p.set(x, y, d > r - 0.5 ? E1 : (std::abs(a - 90) < 24 ? E3 : E2));
        }
    // Running lights.
    p.set(int(cx - r) + 1, int(cy), L1);
    p.set(int(cx + r), int(cy), L2);
    p.fill(disc.outerEdge(false), 0);
    return p;
}

} // namespace

Picture upgradePicture(const std::string &holder)
{
    if (holder == "ImgBShieldA")
        return starfighter(true);
    if (holder == "ImgBLaserA")
        return starfighter(false);
    if (holder == "ImgBClusterS")
        return clusterPicture();
    if (holder == "ImgBMissileS")
        return missilePicture(true, true);
    if (holder == "ImgBTorpedoS")
        return torpedoPicture(true, true);
    if (holder == "ImgBBombA")
        return bombPicture();
    if (holder == "ImgBMissileA")
        return missilePicture(false, false);
    if (holder == "ImgBTorpedoA")
        return torpedoPicture(false, false);
    if (holder == "ImgBTie")
        return wedgeFighter();
    if (holder == "ImgBFalcon")
        return discFreighter();
    throw std::logic_error("no upgrade picture for " + holder);
}

} // namespace picturegen
