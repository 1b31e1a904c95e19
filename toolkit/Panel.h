#pragma once

// The Panel control: a window control filled with its colour.

#include "toolkit/Classic3D.h"

#include <QColor>
#include <QWidget>

namespace toolkit {

// A window control filled with its colour, without bevels or caption.
class Panel : public QWidget
{
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr, const QString &name = {});

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = QColor(classic::kButtonFace);
};

} // namespace toolkit
