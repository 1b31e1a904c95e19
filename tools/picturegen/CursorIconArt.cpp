// The hand cursor and the program's helmet icon.

#include "Artwork.h"
#include "Shading.h"

#include <cmath>

namespace picturegen {

Picture handCursor()
{
    // A pointing hand, index finger up; its fingertip's black cap is at columns 3 and 4 of the
    // top row, the hot spot at (0, 0).
    // clang-format off
    static const std::vector<const char *> hand = {
        "...kk..........",
        "..kwwk.........",
        "..kwwk.........",
        "..kwwk.........",
        "..kwwk.........",
        "..kwwkkk.......",
        "..kwwkwwkkk....",
        "..kwwkwwkwwkk..",
        "..kwwkwwkwwkwk.",
        "kkkwwkwwkwwkwwk",
        "kwwkwwwwwwwwwwk",
        "kwwwwwwwwwwwwwk",
        ".kwwwwwwwwwwwwk",
        ".kwwwwwwwwwwwwk",
        "..kwwwwwwwwwwwk",
        "..kwwwwwwwwwwk.",
        "...kwwwwwwwwwk.",
        "...kwwwwwwwwwk.",
        "....kwwwwwwwk..",
        "....kwwwwwwwk..",
        "....kwwwwwwwk..",
        "....kkkkkkkkk..",
    };
    // clang-format on
    enum
    {
        Screen,
        Black,
        White
    };
    Picture p(32, 32, {qRgb(0, 128, 128), qRgb(0, 0, 0), qRgb(255, 255, 255)}, Screen);
    p.fill(Mask::fromRows(32, 32, 0, 0, hand, "k"), Black);
    p.fill(Mask::fromRows(32, 32, 0, 0, hand, "w"), White);
    return p;
}

Picture helmetIcon()
{
    // clang-format off
    enum {
        Clear, Black,
        G1, G2, G3, G4, G5, G6, G7, // greys, dark to light
        R1, R2, R3,                 // dark red trim
        V1, V2, V3, V4,             // visor glass
        Glint
    };
    // clang-format on
    Picture p(32, 32,
              {qRgb(255, 0, 255), qRgb(0, 0, 0), qRgb(52, 54, 60), qRgb(84, 86, 94),
               qRgb(116, 118, 128), qRgb(150, 152, 162), qRgb(182, 184, 192), qRgb(212, 214, 220),
               qRgb(238, 240, 244), qRgb(80, 0, 0), qRgb(128, 12, 12), qRgb(176, 32, 28),
               qRgb(6, 10, 30), qRgb(20, 36, 84), qRgb(48, 86, 150), qRgb(130, 190, 236),
               qRgb(255, 255, 255)},
              Clear);
    const int W = 32, H = 32;
    const std::vector<int> greys{G1, G2, G3, G4, G5, G6, G7};
    // Shell: a round dome over cheek guards that close in towards the chin.
    const Mask dome = Mask::ellipse(W, H, 15.5, 14.5, 13.6, 13.2);
    const Mask jaw =
        Mask::polygon(W, H, {{2.5, 15}, {29.5, 15}, {28.5, 24}, {23, 30}, {9, 30}, {3.5, 24}});
    const Mask shell = dome | jaw;
    fillSphere(p, shell, 14.0, 12.0, 17.0, greys, false);
    // Visor opening, trimmed in dark red.
    // clang-format off
    const Mask visor = Mask::polygon(W, H, {{6.5, 15.5},  {9.5, 11.5},  {22.5, 11.5}, {25.5, 15.5},
                                            {24.5, 21},   {19.5, 23.5}, {12.5, 23.5}, {7.5, 21}});
    // clang-format on
    const Mask trim = visor.dilated().dilated() - visor;
    p.fill(trim & shell, [&](int x, int y) {
        if (y < 13 || (x < 9 && y < 19))
            return R3;
        return y > 21 ? R1 : R2;
    });
    p.fill(visor, [&](int, int y) { return y < 14 ? V3 : (y < 18 ? V2 : V1); });
    // Reflection across the glass.
    for (int i = 0; i < 7; ++i)
        p.set(10 + i, 14 - i / 4, V4);
    for (int i = 0; i < 3; ++i)
        p.set(19 + i, 13, V4);
    p.set(10, 15, V4);
    p.set(11, 14, Glint);
    // Crest stripe over the dome.
    const Mask crest = Mask::rect(W, H, 14, 1, 4, 9) & dome;
    p.fill(crest, [&](int x, int) { return x == 14 ? R3 : (x == 17 ? R1 : R2); });
    // Ear pieces.
    for (int side = 0; side < 2; ++side) {
        const double ex = side == 0 ? 4.5 : 26.5;
        const Mask ear = Mask::disc(W, H, ex, 18.5, 1.8);
        p.fill(ear, R2);
        p.set(int(ex) - 1, 17, R3);
        p.set(int(ex) + 1, 19, R1);
    }
    // Breathing vents on the chin guard.
    for (int x = 12; x <= 19; x += 2) {
        p.set(x, 26, G1);
        p.set(x, 27, G2);
    }
    // Outline, and shade along the lower right.
    p.fill(shell.outerEdge(false), Black);
    p.fill(shell.innerEdge(false) & Mask::rect(W, H, 17, 14, 15, 18), G1);
    p.set(8, 5, Glint);
    p.set(9, 5, G7);
    p.set(8, 6, G7);
    return p;
}

} // namespace picturegen
