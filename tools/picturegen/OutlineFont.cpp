// The outline font's glyphs as polygons on a grid of units, and the rendering of a text as a mask.

#include "OutlineFont.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace picturegen {

namespace {

// Rings of one glyph; later rings inside earlier ones cut holes (odd-even fill).
std::vector<Contour> shape(std::initializer_list<Contour> rings)
{
    // The conversion copies the rings into a vector, which is needed because the list's own
    // elements last only until the end of the calling expression.
    return rings;
}

} // namespace

// Each entry gives a glyph's width and then its rings, with x to the right and y downwards from
// the top of the capitals; the glyphs stand on y = 14. Lower case bodies start at y = 5. A ring
// inside another is a hole, as in A, while separate rings, as in i, are both filled. The space has
// no rings and just moves the pen by 4 units. A character must be listed here before a text can
// use it.
OutlineFont::OutlineFont()
{
    // clang-format off
    m_glyphs = {
        {' ', {4, {}}},
        {'.', {3.5, shape({{{0, 10.5}, {3.5, 10.5}, {3.5, 14}, {0, 14}}})}},
        {'H', {10, shape({{{0, 0}, {3, 0}, {3, 5.5}, {7, 5.5}, {7, 0}, {10, 0},
                           {10, 14}, {7, 14}, {7, 8.5}, {3, 8.5}, {3, 14}, {0, 14}}})}},
        {'A', {10, shape({{{0, 14}, {0, 3.5}, {3.5, 0}, {6.5, 0}, {10, 3.5}, {10, 14},
                           {7, 14}, {7, 9.5}, {3, 9.5}, {3, 14}},
                          {{3, 6.5}, {3, 4.5}, {4.5, 3}, {5.5, 3}, {7, 4.5}, {7, 6.5}}})}},
        {'L', {9, shape({{{0, 0}, {3, 0}, {3, 11}, {9, 11}, {9, 14}, {0, 14}}})}},
        {'V', {11, shape({{{0, 0}, {3.2, 0}, {5.5, 9}, {7.8, 0}, {11, 0}, {7.2, 14},
                           {3.8, 14}}})}},
        {'O', {10, shape({{{0, 3.5}, {3.5, 0}, {6.5, 0}, {10, 3.5}, {10, 10.5}, {6.5, 14},
                           {3.5, 14}, {0, 10.5}},
                          {{3, 4.5}, {4.5, 3}, {5.5, 3}, {7, 4.5}, {7, 9.5}, {5.5, 11},
                           {4.5, 11}, {3, 9.5}}})}},
        {'R', {10, shape({{{0, 0}, {6.5, 0}, {10, 3.5}, {10, 5.5}, {8, 7.5}, {10, 9.5},
                           {10, 14}, {7, 14}, {7, 10.5}, {5.5, 9}, {3, 9}, {3, 14},
                           {0, 14}},
                          {{3, 3}, {5.5, 3}, {7, 4.5}, {7, 4.5}, {5.5, 6}, {3, 6}}})}},
        {'N', {10, shape({{{0, 14}, {0, 0}, {3, 0}, {7, 7.5}, {7, 0}, {10, 0},
                           {10, 14}, {7, 14}, {3, 6.5}, {3, 14}}})}},
        {'2', {10, shape({{{0, 3.5}, {3.5, 0}, {6.5, 0}, {10, 3.5}, {10, 6}, {8, 8},
                           {4.5, 11}, {10, 11}, {10, 14}, {0, 14}, {0, 11}, {6.5, 6.5},
                           {7, 5.5}, {7, 4.5}, {5.5, 3}, {4.5, 3}, {3, 4.5}, {3, 5.5},
                           {0, 5.5}}})}},
        {'0', {10, shape({{{0, 3.5}, {3.5, 0}, {6.5, 0}, {10, 3.5}, {10, 10.5}, {6.5, 14},
                           {3.5, 14}, {0, 10.5}},
                          {{3, 4.5}, {4.5, 3}, {5.5, 3}, {7, 4.5}, {7, 9.5}, {5.5, 11},
                           {4.5, 11}, {3, 9.5}}})}},
        {'e', {9, shape({{{0, 7.5}, {2.5, 5}, {6.5, 5}, {9, 7.5}, {9, 10.5}, {3, 10.5},
                          {3, 11.5}, {9, 11.5}, {9, 14}, {2.5, 14}, {0, 11.5}},
                         {{3, 7.5}, {6, 7.5}, {6, 8.5}, {3, 8.5}}})}},
        {'l', {3, shape({{{0, 0}, {3, 0}, {3, 14}, {0, 14}}})}},
        {'t', {7, shape({{{1.5, 1}, {4.5, 1}, {4.5, 5}, {7, 5}, {7, 7.5}, {4.5, 7.5},
                          {4.5, 11.5}, {7, 11.5}, {7, 14}, {3.5, 14}, {1.5, 12}, {1.5, 7.5},
                          {0, 7.5}, {0, 5}, {1.5, 5}}})}},
        {'r', {7, shape({{{0, 5}, {3, 5}, {3, 6.5}, {4.5, 5}, {7, 5}, {7, 8},
                          {4.5, 8}, {3, 9.5}, {3, 14}, {0, 14}}})}},
        {'i', {3, shape({{{0, 0.5}, {3, 0.5}, {3, 3.5}, {0, 3.5}},
                         {{0, 5}, {3, 5}, {3, 14}, {0, 14}}})}},
        {'x', {9, shape({{{0, 5}, {3.2, 5}, {4.5, 7.6}, {5.8, 5}, {9, 5}, {6.2, 9.5},
                          {9, 14}, {5.8, 14}, {4.5, 11.4}, {3.2, 14}, {0, 14}, {2.8, 9.5}}})}},
    };
    // clang-format on
}

// The font is built on the first call and then shared; the language guarantees a single
// construction even with several threads. The reference stays valid until the program shuts down.
const OutlineFont &OutlineFont::block()
{
    static const OutlineFont font;
    return font;
}

// A missing character throws instead of leaving a blank, and as measuring and rendering both look
// glyphs up here, they reject the same texts. The reference points into the map, which is not
// changed after construction.
const OutlineFont::Glyph &OutlineFont::glyph(char c) const
{
    const auto it = m_glyphs.find(c);
    if (it == m_glyphs.end())
        throw std::logic_error(std::string("no outline glyph for '") + c + "'");
    return it->second;
}

// The gap counts only between glyphs: "Hi" measures 10 + 2 + 3 = 15 units at the normal gap, and
// an empty text 0. The result must be multiplied by the unit to get pixels.
double OutlineFont::textWidth(std::string_view text, double gap) const
{
    double w = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        w += glyph(text[i]).width + (i + 1 < text.size() ? gap : 0.0);
    return w;
}

Mask OutlineFont::render(int width, int height, double x, double y, double unit,
                         std::string_view text, double gap) const
{
    Mask m(width, height);
    // The pen counts in units from the left end of the text, not in pixels.
    double pen = 0;
    for (char c : text) {
        const Glyph &g = glyph(c);
        // The offset is already in pixels, so the corners have to be scaled before they are moved.
        // With x = 10 and unit = 2, the i of "Hi" starts at pen 12, which is pixel 10 + 24 = 34,
        // and its right side comes to 34 + 6 = 40.
        const Affine t = Affine::scaling(unit, unit) * Affine::translation(x + pen * unit, y);
        std::vector<Contour> rings;
        for (const Contour &ring : g.rings)
            rings.push_back(t.map(ring));
        // Glyph by glyph, so that glyphs set close together cannot cut holes in each other.
        m |= fillContours(width, height, rings, FillRule::OddEven);
        // The gap is added after the last glyph as well, which has no effect because the pen is
        // not read again.
        pen += g.width + gap;
    }
    return m;
}

} // namespace picturegen
