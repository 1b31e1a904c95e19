#pragma once

// A mask: a set of pixels of a picture, with set operations, growing, shrinking and shifting.

#include <QPointF>

#include <vector>

namespace picturegen {

// A set of pixels of a picture. Shapes are rasterised by the generator's own code (Raster.h)
// without antialiasing, so a mask is the same on every machine; soft looks are made afterwards
// from masks with exact arithmetic.
class Mask
{
public:
    Mask(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool at(int x, int y) const;
    void set(int x, int y, bool on = true);
    int count() const;
    bool isEmpty() const { return count() == 0; }

    Mask operator|(const Mask &other) const;
    Mask operator&(const Mask &other) const;
    Mask operator-(const Mask &other) const;
    Mask &operator|=(const Mask &other);

    // Grown or shrunk by one pixel: with diagonals (8 neighbours) or without (4 neighbours).
    Mask dilated(bool diagonals = true) const;
    Mask eroded(bool diagonals = true) const;
    Mask shifted(int dx, int dy) const;
    Mask mirroredX() const;
    // The pixels of the mask that touch a pixel outside it.
    Mask innerEdge(bool diagonals = true) const { return *this - eroded(diagonals); }
    // The pixels outside the mask that touch it.
    Mask outerEdge(bool diagonals = true) const { return dilated(diagonals) - *this; }

    // The pixels whose centres the polygon covers (odd-even rule; see fillContours).
    static Mask polygon(int width, int height, const std::vector<QPointF> &corners);
    static Mask rect(int width, int height, int x, int y, int w, int h);
    // A disc of pixels whose centres lie within `radius` of (cx, cy): exact, symmetric. Here
    // (cx, cy) counts in pixel numbers, the centre of pixel (x, y) being (x, y).
    static Mask disc(int width, int height, double cx, double cy, double radius);
    static Mask ellipse(int width, int height, double cx, double cy, double rx, double ry);
    // Pixel art given as rows of text: every character in `on` sets a pixel.
    static Mask fromRows(int width, int height, int x, int y, const std::vector<const char *> &rows,
                         const char *on = "#");

private:
    int m_width;
    int m_height;
    std::vector<bool> m_bits;
};

} // namespace picturegen
