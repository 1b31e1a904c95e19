#pragma once

// Change events that a screen reader on Linux can speak: AT-SPI signals that carry the new text.

#include <QAccessible>

namespace toolkit {

// Tells AT-SPI that the name or description (`which`) of the interface changed, with the new
// text in the signal, where Qt 6.4's own bridge sends the object itself in its place, and so
// screen readers (Orca) drop the change. False when there is no AT-SPI to tell (no screen
// reader's bus, or another platform): the caller then tells Qt's own way.
bool sendTextChange(QAccessibleInterface *iface, QAccessible::Text which);

} // namespace toolkit
