#pragma once

// Pixel fonts for the words in the pictures: a bold one for the buttons, a small one for labels.

#include "Mask.h"

#include <map>
#include <string_view>
#include <vector>

namespace picturegen {

// Pixel fonts typed in as rows of '#', so that words in pictures look the same everywhere
// and the program needs no fonts for them.
class BitmapFont
{
public:
    // Bold capitals 9 pixels high with 2-pixel stems, for the button words.
    static const BitmapFont &bold();
    // Capitals and digits 5 x 7, for small lettering.
    static const BitmapFont &small();

    int height() const { return m_height; }
    int textWidth(std::string_view text, int scale = 1) const;
    // The text with its top-left corner at (x, y), every font pixel a scale x scale block.
    Mask render(int width, int height, int x, int y, std::string_view text, int scale = 1) const;

private:
    BitmapFont(int height, int spacing, std::map<char, std::vector<const char *>> glyphs);
    const std::vector<const char *> &glyph(char c) const;

    int m_height;
    int m_spacing;
    std::map<char, std::vector<const char *>> m_glyphs;
};

} // namespace picturegen
