#pragma once

// The fields in which two profiles differ, as `diff` lists them.

#include "profile/PlayerProfile.h"

#include <QStringList>

namespace cli {

// One line per field that differs, in words; the pilot's name first.
[[nodiscard]] QStringList differences(const veltrix::PlayerProfile &a,
                                      const veltrix::PlayerProfile &b);

} // namespace cli
