#pragma once

// Profiles in words for veltrix-cli: the numbers and names a person types for a field's value,
// and a whole profile as `show` prints it.

#include "profile/PlayerProfile.h"
#include "profile/ProfileFields.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace cli {

// UTF-8 text of the core as a QString.
[[nodiscard]] QString text(std::string_view s);

// A mission as CHAPTER.MISSION, both counted from 1 (chapter 1 to 4, mission 1 to 5), as its
// number counted from 0 (mission 2.3 is 7).
[[nodiscard]] std::optional<unsigned> missionFromChapter(const QString &text);
// A value of `field` by its number or its name of the game (any case), a mission also as
// CHAPTER.MISSION; the number is not checked against the game's.
[[nodiscard]] std::optional<unsigned> valueFromText(veltrix::Field field, const QString &text);

[[nodiscard]] QString pilotName(const veltrix::PlayerProfile &profile);
// The name for a terminal: a control character (C0, DEL or C1) of a file that is no profile
// must not act, and is shown as \xNN.
[[nodiscard]] QString printableName(const veltrix::PlayerProfile &profile);

// The whole profile in words, as `show` prints it.
[[nodiscard]] QString describe(const QString &file, const veltrix::PlayerProfile &profile);

// Why a profile does not look like one (profileDoubts()), as text.
[[nodiscard]] QStringList doubts(const veltrix::PlayerProfile &profile);

} // namespace cli
