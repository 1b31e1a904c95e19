// Masks: their pixels, set operations, growing and shrinking, shifts, mirrors and polygons.

#include "Mask.h"
#include "Raster.h"

#include <cstring>
#include <stdexcept>

namespace picturegen {

// Holds a set of pixels as one row-major vector of bits and derives new shapes from it by set
// operations, neighbour tests, shifts and mirroring. Reading outside the grid gives false and
// writing outside is dropped, so the loops over neighbours need no special cases at the border.
// Growing, shrinking, shifting and mirroring write to a fresh mask, because changing the bits in
// place would feed new pixels into later tests. Curved and slanted shapes are left to the
// rasteriser, while rectangles and text rows set their pixels directly.
Mask::Mask(int width, int height)
    : m_width(width), m_height(height), m_bits(std::size_t(width) * std::size_t(height), false)
{}

bool Mask::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_bits[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
}

void Mask::set(int x, int y, bool on)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_bits[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = on;
}

int Mask::count() const
{
    int n = 0;
    for (bool b : m_bits)
        n += b ? 1 : 0;
    return n;
}

// The set operations walk both vectors by flat index, so both dimensions must match. An 8 by 2 and
// a 4 by 4 mask each hold 16 bits, yet index 5 is (5, 0) in one and (1, 1) in the other.
static void requireSameSize(const Mask &a, const Mask &b)
{
    if (a.width() != b.width() || a.height() != b.height())
        throw std::logic_error("masks of different sizes combined");
}

Mask Mask::operator|(const Mask &other) const
{
    Mask m = *this;
    m |= other;
    return m;
}

Mask &Mask::operator|=(const Mask &other)
{
    requireSameSize(*this, other);
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] = m_bits[i] || other.m_bits[i];
    return *this;
}

Mask Mask::operator&(const Mask &other) const
{
    requireSameSize(*this, other);
    Mask m = *this;
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m.m_bits[i] = m_bits[i] && other.m_bits[i];
    return m;
}

Mask Mask::operator-(const Mask &other) const
{
    requireSameSize(*this, other);
    Mask m = *this;
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m.m_bits[i] = m_bits[i] && !other.m_bits[i];
    return m;
}

Mask Mask::dilated(bool diagonals) const
{
    Mask m(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            bool on = at(x, y) || at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1);
            if (diagonals)
                on = on || at(x - 1, y - 1) || at(x + 1, y - 1) || at(x - 1, y + 1) ||
                     at(x + 1, y + 1);
            m.set(x, y, on);
        }
    return m;
}

Mask Mask::eroded(bool diagonals) const
{
    Mask m(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Neighbours beyond the border count as off, so a mask that reaches the edge shrinks
            // there too: a full 3 by 3 mask keeps its middle pixel alone.
            bool on = at(x, y) && at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1);
            if (diagonals)
                on = on && at(x - 1, y - 1) && at(x + 1, y - 1) && at(x - 1, y + 1) &&
                     at(x + 1, y + 1);
            m.set(x, y, on);
        }
    return m;
}

// Each target pixel fetches its source, so positive values move the mask right and down. Pixels
// pushed over the border are lost, and shifting back does not restore them.
Mask Mask::shifted(int dx, int dy) const
{
    Mask m(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m.set(x, y, at(x - dx, y - dy));
    return m;
}

Mask Mask::mirroredX() const
{
    Mask m(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m.set(x, y, at(m_width - 1 - x, y));
    return m;
}

Mask Mask::polygon(int width, int height, const std::vector<QPointF> &corners)
{
    return fillContours(width, height, {corners});
}

// Covers columns x to x + w - 1 and rows y to y + h - 1. A zero or negative size gives an empty
// mask.
Mask Mask::rect(int width, int height, int x, int y, int w, int h)
{
    Mask m(width, height);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            m.set(i, j);
    return m;
}

Mask Mask::disc(int width, int height, double cx, double cy, double radius)
{
    return ellipse(width, height, cx, cy, radius, radius);
}

Mask Mask::ellipse(int width, int height, double cx, double cy, double rx, double ry)
{
    // Centres given in pixel numbers: pixel x's centre is at x, half a pixel left of where the
    // rasteriser has it.
    return ellipseMask(width, height, Affine::translation(0.5, 0.5), cx, cy, rx, ry);
}

Mask Mask::fromRows(int width, int height, int x, int y, const std::vector<const char *> &rows,
                    const char *on)
{
    Mask m(width, height);
    // Rows may differ in length, as each ends at its own terminator. Stopping there also matters
    // for strchr, which would find the terminator in any string and set a pixel for it.
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; rows[j][i] != '\0'; ++i)
            if (std::strchr(on, rows[j][i]) != nullptr)
                m.set(x + int(i), y + int(j));
    return m;
}

} // namespace picturegen
