#pragma once

// A button's picture, prepared once, with its transparent colour and its greyed look.

#include <QImage>

class QPainter;
class QRect;

namespace toolkit {

// The picture of a button, prepared once when it is set. The colour of its bottom-left pixel
// is transparent wherever it occurs. The greyed (embossed) rendering for a disabled button
// keeps only the dark pixels (grey value 0.30 R + 0.59 G + 0.11 B below 128) that are not
// transparent: each is drawn in highlight one pixel down and to the right, then in shadow in
// its own place; light pixels vanish.
class Glyph
{
public:
    Glyph() = default;
    explicit Glyph(const QImage &picture);

    bool isNull() const { return m_picture.isNull(); }
    QSize size() const { return m_picture.size(); }
    // The picture as it was set (as RGB32).
    QImage picture() const;

    // Where the picture goes on a button of the given size: ((W - w + 1) / 2, (H - h + 1) / 2),
    // one pixel further right and down while the button is pressed.
    QPoint position(const QSize &button, bool down) const;
    void draw(QPainter &painter, const QRect &button, bool down, bool enabled) const;

private:
    QImage m_picture; // as it was given: a palette picture stays one
    QImage m_normal;  // reads a palette picture's pixels, which m_picture keeps
    QImage m_greyed;
};

} // namespace toolkit
