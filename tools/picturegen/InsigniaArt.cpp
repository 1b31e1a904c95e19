// The three plated insignia on the right of the editor panel.

#include "Artwork.h"
#include "Shading.h"

#include <cmath>
#include <numbers>

namespace picturegen {

namespace {

constexpr int W = form::insigniaWidth;
constexpr int H = form::insigniaHeight;
constexpr double cx = 50.5; // the middle of columns 0-101

// The insignia are tinted by XOR with teal, which flips the top bits of green and blue; each
// metal ramp keeps green and blue each on one side of 128, so a tinted ramp stays a ramp.
std::vector<QRgb> metalRamp(Metal metal)
{
    switch (metal) {
    case Metal::Gold:
        return {qRgb(142, 128, 0),  qRgb(180, 146, 6),   qRgb(212, 170, 20), qRgb(236, 196, 40),
                qRgb(250, 218, 70), qRgb(255, 236, 108), qRgb(255, 250, 127)};
    case Metal::Silver:
        return {qRgb(128, 130, 140), qRgb(150, 154, 164), qRgb(174, 178, 188), qRgb(198, 202, 212),
                qRgb(220, 224, 232), qRgb(238, 240, 246), qRgb(255, 255, 255)};
    case Metal::Bronze:
        break;
    }
    return {qRgb(100, 48, 14),  qRgb(126, 62, 22),  qRgb(150, 76, 32), qRgb(172, 90, 42),
            qRgb(194, 104, 54), qRgb(214, 116, 66), qRgb(234, 127, 84)};
}

struct Accents
{
    QRgb deep, line, shadow, enamelDark, enamel, enamelLight, sparkle, bevel;
};

Accents accents(Metal metal)
{
    switch (metal) {
    case Metal::Gold:
        return {qRgb(72, 40, 0),   qRgb(112, 76, 0),  qRgb(96, 64, 0),     qRgb(96, 0, 0),
                qRgb(176, 16, 16), qRgb(232, 64, 40), qRgb(255, 255, 255), qRgb(120, 96, 0)};
    case Metal::Silver:
        return {qRgb(56, 58, 68),  qRgb(92, 96, 108),  qRgb(76, 78, 90),    qRgb(10, 20, 128),
                qRgb(24, 56, 176), qRgb(80, 120, 230), qRgb(255, 255, 200), qRgb(108, 110, 122)};
    case Metal::Bronze:
        break;
    }
    return {qRgb(40, 16, 2),  qRgb(70, 30, 8),   qRgb(58, 24, 6),     qRgb(0, 60, 24),
            qRgb(8, 100, 40), qRgb(40, 127, 64), qRgb(255, 200, 150), qRgb(82, 36, 10)};
}

} // namespace

Picture insigniaPicture(Metal metal)
{
    const std::vector<QRgb> ramp = metalRamp(metal);
    const Accents a = accents(metal);
    std::vector<QRgb> pal{qRgb(0, 0, 0)};
    pal.insert(pal.end(), ramp.begin(), ramp.end()); // 1..7
    pal.insert(pal.end(), {a.deep, a.line, a.shadow, a.enamelDark, a.enamel, a.enamelLight,
                           a.sparkle, a.bevel}); // 8..15
    Picture p(W, H, pal, 0);
    const std::vector<int> metalIdx{1, 2, 3, 4, 5, 6, 7};
    enum
    {
        Deep = 8,
        Line,
        Shadow,
        EDark,
        Enamel,
        ELight,
        Sparkle,
        Bevel
    };

    // Wings: five rows of feathers, each shorter than the one above and laid over the one
    // below, swept up to the tip; the rows cast a thin shadow and split into single feathers.
    Mask wing(W, H);
    const int rows = 5;
    for (int r = rows - 1; r >= 0; --r) {
        Mask row(W, H);
        for (int side = 0; side < 2; ++side) {
            const double root = 60.0;
            const double len = 39.0 - r * 6.8;
            const double y0 = 8.5 + r * 4.3;
            // clang-format off
            std::vector<QPointF> f{{root,              y0},
                                   {root + len * 0.55, y0 - 2.5 - (rows - r) * 0.6},
                                   {root + len,        y0 - 4.5 - (rows - r) * 0.5},
                                   {root + len - 3.0,  y0 + 1.5},
                                   {root + len * 0.5,  y0 + 4.8},
                                   {root,              y0 + 5.6}};
            // clang-format on
            if (side == 1)
                for (QPointF &pt : f)
                    pt.setX(W - pt.x());
            row |= Mask::polygon(W, H, f);
        }
        // Scalloped lower edge: a notch every four pixels.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int along = int(std::abs(x + 0.5 - W / 2.0));
                if (row.at(x, y) && !row.at(x, y + 1) && along % 4 == 0 && along > 12)
                    row.set(x, y, false);
            }
        p.fill(row.shifted(0, 1) - row, Shadow);
        p.fill(row, [&](int x, int y) {
            const double along = std::abs(x + 0.5 - W / 2.0) - 10.0;
            const double t = 0.74 - 0.3 * (along / 40.0) - 0.05 * r +
                             (row.at(x, y - 1) ? 0.0 : 0.25) - (row.at(x, y + 1) ? 0.0 : 0.3);
            return ditherRamp(metalIdx, t, x, y);
        });
        // Barbs: short lines that mark the single feathers.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int along = int(std::abs(x + 0.5 - W / 2.0));
                if (row.at(x, y) && !row.at(x, y + 1) && along % 4 == 1 && along > 12)
                    p.set(x, y - 1, Line);
            }
        wing |= row;
    }
    p.fill(wing.outerEdge(false) - wing.shifted(0, 1), Deep);

    // The badge in the middle: a shield, raised, with the metal's own device on enamel.
    // clang-format off
    const std::vector<QPointF> shieldShape{{cx - 10.5 + 0.5, 3},    {cx + 11.5 + 0.5, 3},
                                           {cx + 11.5 + 0.5, 20},   {cx + 0.5 + 0.5, 36.5},
                                           {cx - 10.5 + 0.5, 20}};
    // clang-format on
    const Mask shield =
        Mask::polygon(W, H, shieldShape) | Mask::polygon(W, H, shieldShape).mirroredX();
    p.fill(shield.outerEdge(), Deep);
    p.fill(shield, [&](int x, int y) {
        const double t = 0.55 + 0.25 * ((x - cx) * lightX + (y - 15) * lightY) / 16.0;
        return ditherRamp(metalIdx, t, x, y);
    });
    const Mask inner = shield.eroded().eroded();
    p.fill(shield - inner, [&](int x, int y) {
        // Bevel: lit on the upper left.
        const bool lit = !shield.at(x - 1, y) || !shield.at(x, y - 1) || !shield.at(x - 2, y) ||
                         !shield.at(x, y - 2);
        return lit ? 7 : Bevel;
    });
    const Mask field = inner.eroded();
    p.fill(inner - field, Deep);
    p.fill(field, [&](int x, int y) {
        const double t = 0.5 + 0.4 * ((x - cx) * lightX + (y - 15) * lightY) / 14.0;
        return ditherRamp({EDark, Enamel, ELight}, t, x, y);
    });
    Mask device(W, H);
    switch (metal) {
    case Metal::Gold:
        device = starMask(W, H, cx, 16.0, 8.0, 3.3);
        break;
    case Metal::Silver:
        for (int k = 0; k < 2; ++k) {
            const double y = 11.0 + 6.0 * k;
            // clang-format off
            const std::vector<QPointF> chevron{{cx - 6.5 + 0.5, y + 5},   {cx + 0.5, y - 0.5},
                                               {cx + 7.5,       y + 5},   {cx + 7.5, y + 8},
                                               {cx + 0.5,       y + 2.5}, {cx - 6.5 + 0.5, y + 8}};
            // clang-format on
            const Mask c = Mask::polygon(W, H, chevron);
            device |= c | c.mirroredX();
        }
        break;
    case Metal::Bronze:
        device = Mask::disc(W, H, cx, 15.5, 5.5) - Mask::disc(W, H, cx, 15.5, 3.0);
        device |= Mask::disc(W, H, cx, 15.5, 1.2);
        break;
    }
    device = device & field;
    p.fill(device.outerEdge(false) & field, EDark);
    fillRaised(p, device, metalIdx, 0.7);
    // A glint on the shield and at each wing tip.
    p.set(int(cx) - 7, 6, Sparkle);
    p.set(int(cx) - 8, 6, 7);
    p.set(int(cx) - 7, 5, 7);
    p.set(int(cx) - 6, 6, 7);
    p.set(int(cx) - 7, 7, 7);
    return p;
}

} // namespace picturegen
