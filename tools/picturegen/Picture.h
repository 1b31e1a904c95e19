#pragma once

// A palette picture under construction, every pixel an index into its own colour table.

#include "Mask.h"

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace picturegen {

// A palette picture under construction: every pixel is an index into its own colour table,
// so what is drawn is exactly what the 4-bit file will hold.
class Picture
{
public:
    Picture(int width, int height, std::vector<QRgb> palette, int background = 0);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<QRgb> &palette() const { return m_palette; }
    const std::vector<std::uint8_t> &pixels() const { return m_pixels; }

    int at(int x, int y) const;
    void set(int x, int y, int index);
    void fill(const Mask &mask, int index);
    void fill(const Mask &mask, const std::function<int(int x, int y)> &indexAt);
    // Pixels of `mask` whose present index is `from` become `to`.
    void replace(const Mask &mask, int from, int to);
    Mask where(int index) const;
    Mask full() const { return Mask::rect(m_width, m_height, 0, 0, m_width, m_height); }

    // Indices of `src` copied to (dx, dy), looked up by colour in this picture's palette.
    void paste(const Picture &src, int dx, int dy);
    Picture cropped(int x, int y, int w, int h) const;
    // The same pixels with another colour table that holds every colour they use.
    Picture withPalette(const std::vector<QRgb> &palette) const;
    int indexOf(QRgb colour) const;

    QImage toImage() const;
    // Throws unless every palette entry is a distinct colour used by some pixel: the picture
    // tables count colours that way.
    void requireAllColoursUsed(const std::string &name) const;

private:
    int m_width;
    int m_height;
    std::vector<QRgb> m_palette;
    std::vector<std::uint8_t> m_pixels;
};

// A 4 x 4 ordered-dither choice along a ramp of palette indices: t in [0, 1] picks a place
// on the ramp; between two entries the pattern mixes them in proportion.
int ditherRamp(const std::vector<int> &ramp, double t, int x, int y);
// The same without dithering: the nearest ramp entry.
int stepRamp(const std::vector<int> &ramp, double t);

} // namespace picturegen
