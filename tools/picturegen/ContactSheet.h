#pragma once

// The contact sheet: every picture enlarged and labelled, beside mock-ups of the window.

#include "Catalogue.h"

#include <QImage>

namespace picturegen {

// All pictures enlarged 3 x, labelled, with mock-ups of how the window shows them: the title
// halves put together, the button bar, the greyed corner emblem under the web circle, the
// item pictures tinted, the medals in the award grid.
QImage contactSheet(const std::vector<NamedPicture> &pictures);

} // namespace picturegen
