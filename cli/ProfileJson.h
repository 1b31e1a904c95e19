#pragma once

// Profiles as JSON for veltrix-cli: a profile's fields taken back from the JSON that
// ProfileJsonWriter writes.

#include "cli/ProfileJsonWriter.h"
#include "profile/PlayerProfile.h"
#include "profile/ProfileFields.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace cli {

// Applies the editable fields of a JSON object as ProfileJsonWriter writes it to `profile`. Fields
// that are missing stay as they are; a key it does not write is refused, and so are two
// fields that say different things (a rank's value and its name, a mission's number and its chapter
// and mission). A value the game does not have is refused with a message, unless it is the value
// the profile already holds (a file may hold odd values; showing and setting them back must not
// fail). Returns the error, or nothing when every field was taken. `named`, when given, gets
// the fields that the JSON names (whatever their values).
[[nodiscard]] std::optional<QString> applyJson(const QJsonObject &json,
                                               veltrix::PlayerProfile &profile,
                                               std::vector<veltrix::Field> *named = nullptr);

} // namespace cli
