#pragma once

// The shared base of the push button and the speed button: a picture and a click.

#include "toolkit/Glyph.h"

#include <QAbstractButton>

#include <functional>

namespace toolkit {

// What the push button and the speed button share: a picture and no caption text, a click
// when the left button is released over the button after a press on it, and the keys (Space
// clicks on release, Enter at once). Each paints itself.
class GlyphButton : public QAbstractButton
{
    Q_OBJECT

public:
    // A copy of the picture; see Glyph for transparency and the greyed look.
    QImage glyph() const { return m_glyph.picture(); }
    void setGlyph(const QImage &picture);

    std::function<void(QObject *sender)> onClick;

protected:
    GlyphButton(QWidget *parent, const QString &name, Qt::FocusPolicy focus);

    const Glyph &glyphToDraw() const { return m_glyph; }

    void keyPressEvent(QKeyEvent *event) override;

private:
    Glyph m_glyph;
};

} // namespace toolkit
