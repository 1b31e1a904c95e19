#pragma once

// What the commands read: profiles from files or standard input ("-"), and the JSON that
// set --from-json takes. Every failure is a cli::Failure that names the input.

#include "profile/PlayerProfile.h"
#include "profile/ProfileFile.h"

#include <QJsonObject>
#include <QString>

namespace cli {

[[nodiscard]] bool isStandardInput(const QString &argument);

// How messages name an argument: standard input in words, a file by its absolute path.
[[nodiscard]] QString shownName(const QString &argument);

// A profile from a file, or from standard input for "-".
[[nodiscard]] veltrix::PlayerProfile readProfile(const QString &argument);
// The profile file named by `argument` (not standard input) as it was read, whole.
[[nodiscard]] veltrix::ProfileState readProfileState(const QString &argument);

// Why the profile read from `argument` does not look like one; empty when it does.
[[nodiscard]] QString doubtsWarning(const QString &argument, const veltrix::PlayerProfile &p);

// The profile object of --from-json: what show --json prints (an array of one), or one object.
[[nodiscard]] QJsonObject profileJson(const QString &source);

} // namespace cli
