#pragma once

// Profiles as JSON for veltrix-cli: a profile's JSON object, and its fields taken back. The JSON
// form is documented in docs/profile-json.md; changing it means changing that document and its
// version.

#include "profile/PlayerProfile.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace cli {

inline constexpr int kJsonFormatVersion = 1;

// The JSON object of one profile file.
[[nodiscard]] QJsonObject toJson(const QString &file, const veltrix::PlayerProfile &profile);

// Applies the editable fields of a JSON object made by toJson() to `profile`. Fields that are
// missing stay as they are; a key toJson() does not write is refused, and so are two fields that
// say different things (a rank's value and its name, a mission's number and its chapter and
// mission). A value the game does not have is refused with a message, unless it is the value the
// profile already holds (a file may hold odd values; showing and setting them back must not
// fail). Returns the error, or nothing when every field was taken.
[[nodiscard]] std::optional<QString> applyJson(const QJsonObject &json,
                                               veltrix::PlayerProfile &profile);

} // namespace cli
