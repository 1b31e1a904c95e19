#pragma once

// The angular outline font of the title lettering, filled without antialiasing at any size.

#include "Mask.h"
#include "Raster.h"

#include <map>
#include <string_view>

namespace picturegen {

// Angular display lettering for the title: each glyph is a few polygons on a grid of units,
// capitals 14 units high, lower case 9. Filled without antialiasing at any size.
class OutlineFont
{
public:
    static const OutlineFont &block();

    static constexpr double capHeight = 14.0;
    static constexpr double normalGap = 2.0;
    // Width of the text in units, with `gap` units between glyphs.
    double textWidth(std::string_view text, double gap = normalGap) const;
    // The text with its top-left corner at (x, y), `unit` pixels to the unit.
    Mask render(int width, int height, double x, double y, double unit, std::string_view text,
                double gap = normalGap) const;

private:
    struct Glyph
    {
        double width;
        std::vector<Contour> rings;
    };
    OutlineFont();
    const Glyph &glyph(char c) const;

    std::map<char, Glyph> m_glyphs;
};

} // namespace picturegen
