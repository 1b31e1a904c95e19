#pragma once

// The Label control: one line of caption in a fixed box, on a transparent background.

#include <QColor>
#include <QWidget>

namespace toolkit {

// A caption in a fixed box: transparent background, one line at the top of the box, never
// wrapped or shortened, cut off at the box's edges. Font "Arial" with a character height of
// 12 pixels (9 points at 96 dpi): QFont's pixel size is the character (em) height, as a
// negative height is in a Windows font description, so the label uses pixel size 12.
class Label : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("toolkit.control", "painted")

public:
    explicit Label(QWidget *parent = nullptr, const QString &name = {});

    static QFont defaultFont();

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &color);
    // Qt::AlignLeft or Qt::AlignHCenter (Qt::AlignRight works too).
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QColor m_fontColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace toolkit
