#pragma once

// The Bevel control: a sunken or raised 3-D box or frame without fill.

#include <QWidget>

namespace toolkit {

// A 3-D rim without fill.
// Box: one 1-pixel rectangle along the outer edge, shadow on the top and left sides and
// highlight on the bottom and right sides for the sunken box (swapped for the raised one);
// the top-right corner belongs to the right side, the bottom-left corner to the left side.
// Frame: two 1-pixel rectangles, one from (0, 0) to (width - 2, height - 2) and one from (1, 1)
// to (width - 1, height - 1); shadow and highlight for the sunken frame, highlight and shadow
// for the raised one. The (0, 0) rectangle is drawn last, so it wins the two pixels where the
// rectangles cross.
class Bevel : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("toolkit.control", "painted")

public:
    enum class Kind
    {
        SunkenBox,
        RaisedBox,
        SunkenFrame,
        RaisedFrame
    };

    explicit Bevel(QWidget *parent = nullptr, const QString &name = {});

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind = Kind::SunkenBox;
};

} // namespace toolkit
