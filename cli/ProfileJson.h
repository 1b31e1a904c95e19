#pragma once

// Profiles as words and as JSON for veltrix-cli. The JSON form is documented in
// docs/profile-json.md; changing it means changing that document and its version.

#include "profile/PlayerProfile.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

inline constexpr int kJsonFormatVersion = 1;

// A rank by its number or its name (any case); the number is not checked against the game's.
[[nodiscard]] std::optional<unsigned> rankFromText(const QString &text);
// A mission as CHAPTER.MISSION, both counted from 1 (chapter 1 to 4, mission 1 to 5), as its
// number counted from 0 (mission 2.3 is 7).
[[nodiscard]] std::optional<unsigned> missionFromChapter(const QString &text);
// A mission by its number counted from 0, or as CHAPTER.MISSION; not checked against the game's.
[[nodiscard]] std::optional<unsigned> missionFromText(const QString &text);

[[nodiscard]] QString pilotName(const veltrix::PlayerProfile &profile);

// The whole profile in words, as `show` prints it.
[[nodiscard]] QString describe(const QString &file, const veltrix::PlayerProfile &profile);

// Why a profile does not look like one (profileDoubts()), as text.
[[nodiscard]] QStringList doubts(const veltrix::PlayerProfile &profile);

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

// The fields in which two profiles differ, one line each, in words.
[[nodiscard]] QStringList differences(const veltrix::PlayerProfile &a,
                                      const veltrix::PlayerProfile &b);

} // namespace cli
