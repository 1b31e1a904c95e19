// Window systems whose windows Qt places itself: nothing to follow.

#include "toolkit/WindowPlacement.h"

namespace toolkit {

void followPlacement(QWidget *) {}

} // namespace toolkit
