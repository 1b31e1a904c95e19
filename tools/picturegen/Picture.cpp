// Palette pictures: their pixels, fills through masks, index replacements and colour look-ups.

#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace picturegen {

// Stores a picture as one palette index per byte and paints it through masks, with two helpers
// that turn a brightness into an index from a ramp. The constructor checks the palette and the
// background, and later writes go through set, which rejects indexes outside the palette, so each
// stored pixel can be looked up without a test. Colours matter only when pictures with different
// palettes meet, on export and in the final palette check.
Picture::Picture(int width, int height, std::vector<QRgb> palette, int background)
    : m_width(width), m_height(height), m_palette(std::move(palette)),
      m_pixels(std::size_t(width) * std::size_t(height), std::uint8_t(background))
{
    if (m_palette.empty() || m_palette.size() > 256 || background < 0 ||
        background >= int(m_palette.size()))
        throw std::logic_error("bad palette");
}

// The -1 given outside the picture equals no palette index, so comparisons simply fail there. Code
// that uses the result as a subscript must keep to the picture or clamp it first.
int Picture::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return -1;
    return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
}

// The position is tested before the index, so a bad index goes unnoticed when the pixel lies
// outside the picture.
void Picture::set(int x, int y, int index)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (index < 0 || index >= int(m_palette.size()))
        throw std::logic_error("palette index out of range");
    m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = std::uint8_t(index);
}

// The mask may differ in size from the picture: where it does not reach, it reads as off.
void Picture::fill(const Mask &mask, int index)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (mask.at(x, y))
                set(x, y, index);
}

// Pixels are written at once, row by row, so a function that reads this same picture sees the
// pixels above and to the left already changed.
void Picture::fill(const Mask &mask, const std::function<int(int, int)> &indexAt)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (mask.at(x, y))
                set(x, y, indexAt(x, y));
}

void Picture::replace(const Mask &mask, int from, int to)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (mask.at(x, y) && at(x, y) == from)
                set(x, y, to);
}

Mask Picture::where(int index) const
{
    Mask m(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m.set(x, y, at(x, y) == index);
    return m;
}

int Picture::indexOf(QRgb colour) const
{
    const auto it = std::find(m_palette.begin(), m_palette.end(), colour);
    if (it == m_palette.end())
        throw std::logic_error("colour missing from the palette");
    return int(it - m_palette.begin());
}

// Pixels are matched by colour, not by index: a red at 3 in the source and at 1 here is written as
// 1. A colour missing here throws, even for a pixel that would land outside, because the look-up
// runs before the bounds test.
void Picture::paste(const Picture &src, int dx, int dy)
{
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            set(x + dx, y + dy, indexOf(src.m_palette[std::size_t(src.at(x, y))]));
}

Picture Picture::cropped(int x0, int y0, int w, int h) const
{
    Picture p(w, h, m_palette, 0);
    // Parts of the rectangle beyond the picture come back as -1 and become entry 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, y, std::max(0, at(x0 + x, y0 + y)));
    return p;
}

// Keeps the colours and renumbers the pixels. The new palette may drop unused colours, but lacking
// a used one throws.
Picture Picture::withPalette(const std::vector<QRgb> &palette) const
{
    Picture p(m_width, m_height, palette, 0);
    p.paste(*this, 0, 0);
    return p;
}

QImage Picture::toImage() const
{
    QImage image(m_width, m_height, QImage::Format_RGB32);
    for (int y = 0; y < m_height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Format_RGB32 expects the alpha byte to be 0xFF, whatever the palette entry holds there.
        for (int x = 0; x < m_width; ++x)
            line[x] = m_palette[std::size_t(at(x, y))] | 0xFF000000u;
    }
    return image;
}

void Picture::requireAllColoursUsed(const std::string &name) const
{
    // Of two equal entries indexOf finds only the first, so duplicates are ruled out before the
    // usage count.
    std::set<QRgb> distinct(m_palette.begin(), m_palette.end());
    if (distinct.size() != m_palette.size())
        throw std::logic_error(name + ": a colour stands twice in the palette");
    std::vector<bool> used(m_palette.size(), false);
    for (std::uint8_t i : m_pixels)
        used[i] = true;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used[i])
            throw std::logic_error(name + ": palette entry " + std::to_string(i) + " is unused");
}

static const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int ditherRamp(const std::vector<int> &ramp, double t, int x, int y)
{
    const int n = int(ramp.size());
    const double pos = std::clamp(t, 0.0, 1.0) * (n - 1);
    int base = int(std::floor(pos));
    const double frac = pos - base;
    // At t = 1 the position is already the last entry, and a step up would run past the end. The
    // ramp must not be empty.
    if (base >= n - 1)
        return ramp[std::size_t(n - 1)];
    // The thresholds run from 1/32 to 31/32, so an exact ramp position is not dithered. With 7
    // entries and t = 0.55 the position is 3.3, and 5 of every 16 pixels take entry 4 while the
    // others keep entry 3.
    const double threshold = (bayer4[y & 3][x & 3] + 0.5) / 16.0;
    if (frac > threshold)
        ++base;
    return ramp[std::size_t(base)];
}

int stepRamp(const std::vector<int> &ramp, double t)
{
    const int n = int(ramp.size());
    // Rounds to the nearest entry without dithering: 5 entries and t = 0.55 give floor(2.2 + 0.5)
    // = 2. The first and last entries cover half as wide a range of t as the others.
    const int i = int(std::floor(std::clamp(t, 0.0, 1.0) * (n - 1) + 0.5));
    return ramp[std::size_t(std::clamp(i, 0, n - 1))];
}

} // namespace picturegen
