// The title picture: the scene the window opens with (stars, logo, parchment, starfighter and
// version), cut into the two halves that slide apart.

#include "Artwork.h"
#include "BitmapFont.h"
#include "OutlineFont.h"
#include "Raster.h"
#include "Shading.h"
#include "veltrix/BuildInfo.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

namespace picturegen {

namespace {

// Paints the whole title scene once into a single Picture and then cuts it in two along a stepped
// seam. Every element is drawn in window coordinates straight over what is already there, so the
// order of the draw calls decides what lies in front. Shapes come as masks that are shifted and
// subtracted from each other to find lit and dark edges. The cut gives each half its own smaller
// palette, which works only while each element stays on the side whose palette has its colours.
// Stars and the parchment's edges come from fixed seeds, so each run repeats them.
constexpr int SW = form::titleWidth; // the closed title picture as the window shows it
constexpr int SH = form::titleHeight;
constexpr int halfWidth = form::titleHalfWidth;
constexpr int rightAt = form::titleRightX;

// One palette for the whole scene; each half takes the 15 colours it uses, plus blue.
enum SceneColour
{
    Black,
    StarDim,
    White,
    LogoDeep,
    LogoDark,
    LogoMid,
    LogoLight,
    LogoHi,
    Parch1,
    Parch2,
    Parch3,
    Parch4,
    Ink,
    Seal1,
    Seal2,
    Hull0,
    Hull1,
    Hull2,
    Hull3,
    GlassDark,
    GlassLight,
    Laser,
    SceneColours
};

// Indexed by SceneColour, so the entries must stay in the order of the enum.
const std::vector<QRgb> scenePalette{
    qRgb(0, 0, 0),      qRgb(96, 96, 120),   qRgb(255, 255, 255), qRgb(72, 20, 0),
    qRgb(156, 64, 0),   qRgb(224, 134, 0),   qRgb(255, 198, 36),  qRgb(255, 244, 168),
    qRgb(116, 78, 36),  qRgb(172, 130, 72),  qRgb(214, 180, 118), qRgb(240, 218, 164),
    qRgb(58, 30, 10),   qRgb(112, 0, 8),     qRgb(184, 24, 24),   qRgb(40, 44, 60),
    qRgb(88, 96, 116),  qRgb(146, 154, 172), qRgb(200, 206, 220), qRgb(16, 40, 80),
    qRgb(96, 200, 240), qRgb(232, 32, 16)};

// Fills the part of each half that belongs to the other one. No scene colour may equal it, or
// drawn pixels could not be told from that empty area.
const QRgb maskBlue = qRgb(0, 0, 255);

// With blue in front these 15 make 16 entries, all that 4-bit pixels can address; a new colour
// here has to replace another one.
const std::vector<SceneColour> leftColours{Black,   StarDim,   White,  LogoDeep, LogoDark,
                                           LogoMid, LogoLight, LogoHi, Parch1,   Parch2,
                                           Parch3,  Parch4,    Ink,    Seal1,    Seal2};
const std::vector<SceneColour> rightColours{Black,   StarDim,   White,     LogoDeep,   LogoDark,
                                            LogoMid, LogoLight, LogoHi,    Hull0,      Hull1,
                                            Hull2,   Hull3,     GlassDark, GlassLight, Laser};

// The seam: in row y the right half owns window columns from seam(y) on, and one column
// before it as well (the overlap), the left half everything before seam(y). It runs through
// the gap between "HAL" and "VORN" of the logo, then in steps beside the parchment.
int seam(int y)
{
    // Steps are 24 rows high: rows 84 to 107 give 186, rows 108 to 131 give 194, then 186 again.
    // The parchment's roll ends reach only to about column 183, so it stays wholly in the left
    // half.
    if (y < 84)
        return 172;
    const int step = (y - 84) / 24;
    return step % 2 == 0 ? 186 : 194;
}

struct Random
{
    std::uint32_t state;
    std::uint32_t next()
    {
        // A linear congruential step; unsigned overflow wraps modulo 2^32 by definition, so the
        // sequence is the same on every machine.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after very few steps, so the lowest eight are
        // dropped.
        return state >> 8;
    }
    // n must be above zero; the result runs from 0 to n - 1.
    int below(int n) { return int(next() % std::uint32_t(n)); }
};

void drawStars(Picture &p)
{
    // All stars draw from this one sequence, so one more or one fewer call to below() moves every
    // star after it.
    Random r{20240611u};
    for (int i = 0; i < 260; ++i) {
        const int x = r.below(SW), y = r.below(SH);
        p.set(x, y, r.below(5) == 0 ? White : StarDim);
    }
    // A few bright stars with rays.
    for (int i = 0; i < 9; ++i) {
        // The margin of 6 keeps the centre far enough from the border for its rays to stay inside
        // the picture.
        const int x = 6 + r.below(SW - 12), y = 6 + r.below(SH - 12);
        p.set(x, y, White);
        p.set(x - 1, y, StarDim);
        p.set(x + 1, y, StarDim);
        p.set(x, y - 1, StarDim);
        p.set(x, y + 1, StarDim);
    }
}

// Gold display lettering: a chrome-like gradient from top to bottom, lit edges, a dark rim.
void drawGold(Picture &p, const Mask &letters, int top, int bottom, int rim = 2)
{
    Mask outline = letters;
    for (int i = 0; i < rim; ++i)
        outline = outline.dilated(i % 2 == 0);
    // Only the ring around the letters is painted here; their own pixels follow with the gradient.
    p.fill(outline - letters, LogoDeep);
    const double h = bottom - top;
    p.fill(letters, [&](int x, int y) {
        const double v = (y - top) / h;
        // Brightness falls from 0.98 at the top to about 0.59 just above the middle, drops at once
        // to 0.30 and climbs back to about 0.73 at the bottom. That sudden drop is the horizon
        // line that makes the metal look polished. bottom must differ from top, as h divides.
        const double t = v < 0.52 ? 0.98 - 0.75 * v : 0.30 + 0.9 * (v - 0.52);
        return ditherRamp({LogoDark, LogoMid, LogoLight, LogoHi}, t, x, y);
    });
    p.fill(letters - letters.shifted(0, 1), LogoHi);
    // Comes after the top edge, so a top left corner pixel ends up in this colour.
    p.fill(letters - letters.shifted(1, 0), LogoLight);
    p.fill(letters - letters.shifted(0, -1), LogoDark);
    // The right edge without the pixels that are also top edge, so that top right corners keep
    // their highlight.
    p.fill(letters - letters.shifted(-1, 0) - (letters - letters.shifted(0, 1)), LogoDark);
}

void drawLogo(Picture &p)
{
    const OutlineFont &font = OutlineFont::block();
    const double unit = 4.0;
    const double width = font.textWidth("HALVORN") * unit;
    // Whole pixels, so the lettering does not start at a fraction of a column.
    const double x = std::floor((SW - width) / 2.0);
    const int top = 13;
    const int bottom = top + int(OutlineFont::capHeight * unit);
    drawGold(p, font.render(SW, SH, x, top, unit, "HALVORN"), top, bottom);
    // A blade under the name, pointed at both ends, with a glint in the middle.
    const int by = bottom + 6;
    const double edge = by; // the blade's top edge
    // clang-format off
    const Mask blade = Mask::polygon(SW, SH, {{24, edge + 1.5},  {60, edge},      {340, edge},
                                              {376, edge + 1.5}, {340, edge + 3}, {60, edge + 3}});
    // clang-format on
    p.fill(blade.dilated(false), LogoDeep);
    // The blade is three rows high, and each row gets one colour, brightest on top.
    p.fill(blade,
           [&](int, int y) { return y == by ? LogoHi : (y == by + 1 ? LogoLight : LogoMid); });
    // Both bars of the glint are centred on x = 200, halfway between the blade's tips at 24 and
    // 376.
    p.fill(Mask::rect(SW, SH, 199, by - 3, 2, 9), White);
    p.fill(Mask::rect(SW, SH, 196, by, 8, 2), White);
}

// Parchment scroll on the left: a sheet between two rolls, with the program's name.
void drawParchment(Picture &p)
{
    const int left = 20, right = 174, top = 96, bottom = 278;
    Random r{777u};
    Mask sheet(SW, SH);
    int jl = 0, jr = 0;
    for (int y = top; y <= bottom; ++y) {
        // Each side wanders by at most one pixel per row and never more than two from its nominal
        // column, which gives a torn but connected edge.
        jl = std::clamp(jl + r.below(3) - 1, -2, 2);
        jr = std::clamp(jr + r.below(3) - 1, -2, 2);
        for (int x = left + jl; x <= right + jr; ++x)
            sheet.set(x, y);
    }
    p.fill(sheet, [&](int x, int y) {
        const double dx = std::min(x - left, right - x) / 18.0;
        const double dy = std::min(y - top, bottom - y) / 18.0;
        // Darkens towards the nearest edge over 18 pixels, and the last term adds faint slanting
        // streaks, 3 pixels in every 53 along a row. Two pixels outside the nominal edge and on a
        // streak, t is still about 0.02, so it stays within the ramp's range.
        const double t =
            0.25 + 0.75 * std::min(1.0, std::min(dx, dy)) - 0.15 * ((x + 2 * y) % 53 < 3);
        return ditherRamp({Parch2, Parch3, Parch4}, t, x, y);
    });
    p.fill(sheet.innerEdge(false), Parch1);
    // Rolls at top and bottom.
    for (int roll = 0; roll < 2; ++roll) {
        // The rolls overlap the sheet by four rows at either end, so they have to be painted after
        // it.
        const int cy = roll == 0 ? top - 3 : bottom + 3;
        const Mask body = Mask::rect(SW, SH, left - 5, cy - 6, right - left + 11, 13);
        fillCylinderX(p, body, cy, 6.5, {Parch1, Parch2, Parch3, Parch4}, true);
        p.fill(body.innerEdge(false), Parch1);
        for (int side = 0; side < 2; ++side) {
            const double ex = side == 0 ? left - 6 : right + 6;
            const Mask end = Mask::ellipse(SW, SH, ex, cy, 3.2, 6.5);
            p.fill(end, Parch2);
            p.fill(end.innerEdge(false), Parch1);
            p.fill(Mask::ellipse(SW, SH, ex, cy, 1.2, 3.0), Ink);
        }
    }

    // The program's name, and what it is.
    const OutlineFont &font = OutlineFont::block();
    const double unit = 1.5;
    const double gap = 1.2;
    // The literals are joined by the compiler, so VELTRIX_VERSION must be a string literal.
    const std::string name = "Veltrix " VELTRIX_VERSION;
    const double w = font.textWidth(name, gap) * unit;
    // Both border columns belong to the sheet, hence the + 1 in its width.
    const double nx = std::floor((left + right + 1 - w) / 2.0);
    const Mask title = font.render(SW, SH, nx, 118, unit, name, gap);
    p.fill(title.shifted(1, 1) - title, Parch2);
    p.fill(title, Ink);

    const BitmapFont &small = BitmapFont::small();
    auto centred = [&](const char *text, int y) {
        const int tw = small.textWidth(text);
        p.fill(small.render(SW, SH, (left + right + 1 - tw) / 2, y, text), Ink);
    };
    auto divider = [&](int y) {
        const int mid = (left + right) / 2;
        for (int x = left + 14; x <= right - 14; ++x)
            if (std::abs(x - mid) > 5)
                p.set(x, y, Parch1);
        // Builds a diamond from its top and bottom tips inwards, with rows 1, 3, 5 and 7 pixels
        // wide. The line stops 5 pixels from the middle, leaving two clear pixels on either side.
        for (int d = 0; d <= 3; ++d)
            for (int k = -d; k <= d; ++k) {
                p.set(mid + k, y - 3 + d, Ink);
                p.set(mid + k, y + 3 - d, Ink);
            }
    };
    divider(152);
    centred("PLAYER PROFILE", 164);
    centred("AND GAME DATA", 176);
    centred("EDITOR", 188);
    divider(204);
    centred("FOR THE PILOTS", 214);
    centred("OF HALVORN", 226);

    // A wax seal.
    const double sx = 138, sy = 252, sr = 13.5;
    Mask seal = Mask::disc(SW, SH, sx, sy, sr);
    for (int k = 0; k < 10; ++k) {
        // Ten small discs, 36 degrees apart on the rim, give the wax its scalloped edge.
        const double a = k * 36.0 * std::numbers::pi / 180.0;
        seal |= Mask::disc(SW, SH, sx + sr * std::cos(a), sy + sr * std::sin(a), 2.6);
    }
    // Ribbon tails under the seal.
    // clang-format off
    const Mask tails =
        Mask::polygon(SW, SH, {{sx - 6, sy}, {sx - 2, sy}, {sx - 8, sy + 26},
                               {sx - 11, sy + 22}, {sx - 15, sy + 24}}) |
        Mask::polygon(SW, SH, {{sx + 3, sy}, {sx + 7, sy}, {sx + 16, sy + 24},
                               {sx + 12, sy + 22}, {sx + 9, sy + 26}});
    // clang-format on
    p.fill(tails, Seal1);
    p.fill(tails - tails.shifted(1, 0), Seal2);
    // Painted over the ribbon tails, so they appear to come out from under the seal.
    p.fill(seal.outerEdge(false), Ink);
    p.fill(seal, [&](int x, int y) {
        // t is 0.5 at the centre, so the 0.45 limit moves the border between light and dark about
        // 1.35 pixels past it, away from the light.
        const double t = 0.5 + 0.5 * ((x - sx) * lightX + (y - sy) * lightY) / sr;
        return t > 0.45 ? Seal2 : Seal1;
    });
    // The game's initial pressed into the wax.
    const Mask letter = font.render(SW, SH, sx - 4.5, sy - 6.5, 1.0, "H");
    p.fill(letter, Seal1);
    // The bright line lies to the lower right of the letter, where light from the upper left
    // strikes the far wall of a hollow. The seal mask keeps it on the wax.
    p.fill((letter.shifted(1, 1) - letter) & seal, Parch3);
}

// The starfighter on the right, nose towards the upper right, drawn as lit facets.
void drawStarfighter(Picture &p)
{
    // Turned about 28 degrees, nose up (a 15-8-17 triangle).
    const Affine t = Affine::turn(15, -8, 17) * Affine::translation(300, 158);
    // Facets are given in the craft's own coordinates, nose along +x and axis at y = 0; the turn
    // comes first, then the shift. The nose at (74, 0) lands near (365, 123).
    auto facet = [&](const Contour &pts) { return Mask::polygon(SW, SH, t.map(pts)); };
    // The same facet on the other side of the craft's axis.
    auto facetM = [&](const Contour &pts) {
        Contour m;
        for (const QPointF &pt : pts)
            m.emplace_back(pt.x(), -pt.y());
        return facet(m);
    };

    // Engine trails first: they lie behind the craft.
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 46; ++i) {
            const QPointF q = t.map(QPointF(-64 - i, side * 13.0));
            // Two pixels on and one off make a dashed trail. Its far end reaches about column 197,
            // still right of the seam.
            if (i % 3 != 2)
                p.set(int(q.x()), int(q.y()), i < 10 ? LogoLight : (i < 24 ? LogoMid : LogoDark));
        }

    // Wings (y < 0 is the upper, lit side after the turn).
    const Contour wing = {{8, 9}, {-26, 46}, {-40, 48}, {-42, 10}};
    const Mask wingLo = facet(wing);
    const Mask wingHi = facetM(wing);
    const Contour gun = {{14, 45}, {14, 48.5}, {-44, 48.5}, {-44, 45}};
    const Mask gunLo = facet(gun);
    const Mask gunHi = facetM(gun);
    const Contour fin = {{-38, 6}, {-60, 24}, {-64, 22}, {-54, 6}};
    const Mask finLo = facet(fin);
    const Mask finHi = facetM(fin);
    const Contour pod = {{-20, 8}, {-20, 17}, {-62, 17}, {-62, 8}};
    const Mask podLo = facet(pod);
    const Mask podHi = facetM(pod);
    const Mask bodyHi = facet({{74, 0}, {40, -7}, {0, -10}, {-50, -10}, {-58, -6}, {-58, 0}});
    const Mask bodyLo = facet({{74, 0}, {40, 7}, {0, 10}, {-50, 10}, {-58, 6}, {-58, 0}});
    const Mask all =
        wingLo | wingHi | gunLo | gunHi | finLo | finHi | podLo | podHi | bodyHi | bodyLo;
    // Taken around the union of all parts, so the dark outline surrounds the craft and does not
    // run between touching parts.
    p.fill(all.outerEdge(false), Hull0);
    // From here on the order is depth: fins and pods cover the wings, and the body covers the
    // roots of them all.
    p.fill(wingLo, Hull1);
    p.fill(wingHi, [&](int x, int y) { return ditherRamp({Hull2, Hull3}, 0.45, x, y); });
    p.fill(finLo, Hull1);
    p.fill(finHi, Hull2);
    p.fill(podLo, Hull1);
    p.fill(podHi, Hull2);
    p.fill(gunLo, Hull2);
    p.fill(gunHi, Hull3);
    p.fill(bodyLo, Hull2);
    p.fill(bodyHi, Hull3);
    // Lit edges, panel lines, stripes.
    p.fill(bodyHi - bodyHi.shifted(1, 1) - bodyHi.shifted(0, 0).shifted(-1, -1).innerEdge(false),
           White);
    // Wing and gun are joined first, or the border between them would get a lit line too.
    p.fill((wingHi | gunHi) - (wingHi | gunHi).shifted(1, 1), White);
    p.fill(bodyLo - bodyLo.shifted(-1, -1), Hull1);
    for (int side = -1; side <= 1; side += 2) {
        // The stripe is about 41 pixels long, so steps of a hundredth move less than half a pixel
        // and leave no gaps.
        for (double u = 0; u <= 1.0; u += 0.01) {
            const QPointF a = t.map(QPointF(2 - 30 * u, side * (13 + 28 * u)));
            p.set(int(a.x()), int(a.y()), Laser);
            const QPointF b = t.map(QPointF(-6 - 30 * u, side * (11 + 28 * u)));
            p.set(int(b.x()), int(b.y()), Hull0);
        }
        // y = 12.5 is the middle of the pod, which spans 8 to 17.
        for (int u = -44; u <= -16; ++u) {
            const QPointF c = t.map(QPointF(u, side * 12.5));
            p.set(int(c.x()), int(c.y()), Hull0);
        }
    }
    // Canopy.
    const Mask canopy = ellipseMask(SW, SH, t, 26, 0, 13.0, 4.6);
    // Limited to the body, so the frame does not spill onto the wings or the sky.
    p.fill(canopy.outerEdge(false) & (bodyHi | bodyLo), Hull0);
    p.fill(canopy, GlassDark);
    const Mask glint = ellipseMask(SW, SH, t, 29, -1.6, 6.0, 1.4);
    p.fill(glint & canopy, GlassLight);
    // Engine mouths.
    for (int side = -1; side <= 1; side += 2) {
        const Mask glow =
            facet({{-62, side * 9.0}, {-62, side * 16.0}, {-65, side * 16.0}, {-65, side * 9.0}});
        p.fill(glow, LogoLight);
        const QPointF c = t.map(QPointF(-64, side * 12.5));
        p.set(int(c.x()), int(c.y()), LogoHi);
    }
    // Laser bolts ahead of the wing guns.
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 2; ++k)
            for (int u = 0; u < 12; ++u) {
                // 46.75 is the centre line of the gun barrel, which spans 45 to 48.5, so the bolts
                // fly in line with it.
                const QPointF b = t.map(QPointF(30 + k * 26 + u, side * 46.75));
                p.set(int(b.x()), int(b.y()), (u > 2 && u < 9) ? LogoHi : Laser);
                // The + 1 is not multiplied by side, so on both sides of the craft the second row
                // lies below the first on the screen.
                const QPointF b2 = t.map(QPointF(30 + k * 26 + u, side * 46.75 + 1));
                p.set(int(b2.x()), int(b2.y()), Laser);
            }
}

void drawVersion(Picture &p)
{
    const OutlineFont &font = OutlineFont::block();
    const double unit = 3.2;
    const double w = font.textWidth(VELTRIX_VERSION) * unit;
    const int top = 238;
    // Aligned at the right: a longer version grows to the left. The gold colours are in both
    // halves' palettes, so it may even cross the seam.
    const double x = 386 - w;
    drawGold(p, font.render(SW, SH, std::floor(x), top, unit, VELTRIX_VERSION), top,
             top + int(OutlineFont::capHeight * unit));
}

Picture half(const Picture &scene, bool leftHalf)
{
    // Blue is entry 0 and also the background, so pixels the half does not own simply stay unset.
    std::vector<QRgb> pal{maskBlue};
    for (SceneColour c : leftHalf ? leftColours : rightColours)
        pal.push_back(scenePalette[std::size_t(c)]);
    Picture h(halfWidth, SH, pal, 0);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < halfWidth; ++x) {
            const int wx = leftHalf ? x : x + rightAt;
            // Column seam(y) - 1 satisfies both conditions and is therefore in both halves: in row
            // 84 the left one ends at column 185 and the right one starts there.
            const bool mine = leftHalf ? wx < seam(y) : wx >= seam(y) - 1;
            // The two palettes number colours differently, so the index is translated by way of
            // the colour: Hull0 is 15 in the scene but 9 in the right half.
            if (mine)
                h.set(x, y, h.indexOf(scene.palette()[std::size_t(scene.at(wx, y))]));
        }
    return h;
}

} // namespace

TitleHalves titleHalves()
{
    Picture scene(SW, SH, scenePalette, Black);
    // Stars come first so that everything else hides those behind it; the logo comes last and lies
    // on top.
    drawStars(scene);
    drawParchment(scene);
    drawStarfighter(scene);
    drawVersion(scene);
    drawLogo(scene);
    return {half(scene, true), half(scene, false)};
}

} // namespace picturegen
