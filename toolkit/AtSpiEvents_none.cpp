// Platforms without AT-SPI: Qt's own events tell every change.

#include "toolkit/AtSpiEvents.h"

namespace toolkit {

bool sendTextChange(QAccessibleInterface *, QAccessible::Text)
{
    return false;
}

} // namespace toolkit
