// Window systems whose windows Qt places itself: nothing to follow.

#include "toolkit/WindowPlacement.h"

#include <QWidget>

namespace toolkit {

void followPlacement(QWidget *) {}

QPoint screenPosition(const QWidget *control, QPoint local)
{
    return control->mapToGlobal(local);
}

} // namespace toolkit
