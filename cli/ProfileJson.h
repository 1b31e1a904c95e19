#pragma once

// Profiles as JSON for veltrix-cli: a profile's JSON text, and its fields taken back. The JSON
// form is documented in docs/profile-json.md; changing it means changing that document and its
// version.

#include "profile/PlayerProfile.h"
#include "profile/ProfileFields.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int kJsonFormatVersion = 1;

enum class JsonLayout
{
    Indented, // as an element of show --json's array: four spaces a level, the array's at none
    Compact,  // one line, no spaces: a line of show --jsonl
};

// Appends the JSON object of one profile file (`file` in UTF-8) to `out`, written as show has
// always written it: the keys of each object in alphabetical order, the layout of Qt's
// QJsonDocument. Made straight as text, so that show needs no more memory for a thousand
// profiles than for one.
void appendJson(std::string &out, std::string_view file, const veltrix::PlayerProfile &profile,
                JsonLayout layout);

// Applies the editable fields of a JSON object as appendJson() writes it to `profile`. Fields
// that are missing stay as they are; a key appendJson() does not write is refused, and so are two
// fields that say different things (a rank's value and its name, a mission's number and its chapter
// and mission). A value the game does not have is refused with a message, unless it is the value
// the profile already holds (a file may hold odd values; showing and setting them back must not
// fail). Returns the error, or nothing when every field was taken. `named`, when given, gets
// the fields that the JSON names (whatever their values).
[[nodiscard]] std::optional<QString> applyJson(const QJsonObject &json,
                                               veltrix::PlayerProfile &profile,
                                               std::vector<veltrix::Field> *named = nullptr);

} // namespace cli
