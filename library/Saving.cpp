// Save and Save As on the files: the user's edits merged into the file as it is now, under the
// profile's lock, with the backup.

#include "library/Saving.h"

#include "library/ProfilePaths.h"
#include "platform/FileErrors.h"
#include "platform/FileLock.h"
#include "platform/PathText.h"
#include "profile/ProfileLayout.h"
#include "profile/Windows1252.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace veltrix {

namespace {

// How often Save reads, merges and writes again when the game wrote the file in between.
constexpr int kAttempts = 3;

std::string nameOf(const PlayerProfile &profile)
{
    return pilotNameText(std::span(profile.PilotName.chars.data(), profile.PilotName.length));
}

// Runs `step`; the reader's and the lock's errors are said with `outcome` after them.
template<typename Step> auto withOutcome(const std::string &outcome, Step step)
{
    try {
        return step();
    } catch (const FileOpenError &e) {
        throw FileOpenError(e.path(), e.reason().empty() ? outcome : e.reason() + ". " + outcome);
    } catch (const ProfileFormatError &e) {
        throw ProfileFormatError(std::string(e.what()) + ". " + outcome);
    } catch (const FileIoError &e) {
        throw FileIoError(std::string(e.what()) + ". " + outcome);
    }
}

// The name shown, not the bytes after it: a game may leave anything behind the name's end.
void checkSamePilot(const std::string &path, const PlayerProfile &loaded, const PlayerProfile &now,
                    const std::string &outcome)
{
    if (!samePilot(now, loaded))
        throw OtherPilotError(path + " now holds another pilot, \"" + nameOf(now) + "\", not \"" +
                              nameOf(loaded) + "\". " + outcome);
}

bool contains(const std::vector<Field> &fields, Field field)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// The user's edits put onto the file as it is now, and what that says about the other writer.
void merge(const PlayerProfile &loaded, const PlayerProfile &edited, const PlayerProfile &now,
           SaveResult &result)
{
    const std::vector<Field> mine = changedFields(loaded, edited);
    result.saved = withFieldsOf(now, edited, mine);
    result.theirs.clear();
    result.overruled.clear();
    for (const Field field : changedFields(loaded, now)) {
        if (!contains(mine, field))
            result.theirs.push_back(field);
        else if (fieldValue(now, field) != fieldValue(edited, field))
            result.overruled.push_back(field);
    }
}

} // namespace

SaveResult saveProfile(const std::string &path, const PlayerProfile &loaded,
                       const PlayerProfile &edited, Backup backup)
{
    SaveResult result;
    result.copyTarget = backupPath(path);
    const std::string untouched =
        backup == Backup::Make
            ? "Nothing was saved, and the backup " + result.copyTarget + " was left as it was."
            : std::string("Nothing was saved.");
    std::optional<FileLock> lock;
    withOutcome(untouched, [&] { lock.emplace(path); });
    for (int attempt = 1;; ++attempt) {
        // Opened for writing first: a file that cannot be written gets no fresh backup. And
        // still a profile of the same pilot: a file cut short or replaced since it was loaded
        // would otherwise take the place of the last good backup.
        const ProfileState now =
            withOutcome(untouched, [&] { return ReadProfileState(path, ProfileRead::ForWriting); });
        checkSamePilot(path, loaded, now.profile, untouched);
        merge(loaded, edited, now.profile, result);
        if (changedFields(now.profile, result.saved).empty()) {
            // A second copy of the unchanged file would take the place of the backup that
            // holds it as it was before the last change.
            result.written = false;
            return result;
        }
        if (backup == Backup::Make)
            result.copy = copyFile(path, result.copyTarget);
        try {
            if (WriteProfileIfUnchanged(path, result.saved, now)) {
                result.written = true;
                return result;
            }
        } catch (const FileIoError &failed) {
            if (!result.copy)
                throw;
            throw FileIoError(std::string(failed.what()) + " Its backup " + result.copyTarget +
                              " holds it as it was before this save.");
        }
        // Written by another program between the reading and the write: merge again.
        if (attempt == kAttempts)
            throw FileIoError(path + " kept changing while it was being saved (another program "
                                     "is writing it). Nothing was saved; try again.");
    }
}

SaveResult saveProfileAs(const std::string &from, const std::string &to,
                         const PlayerProfile &loaded, const PlayerProfile &edited)
{
    SaveResult result;
    result.copyTarget = to;
    const std::string untouched = "Nothing was saved.";
    std::optional<FileLock> lock;
    withOutcome(untouched, [&] { lock.emplace(from); });
    const ProfileState before = withOutcome(untouched, [&] { return ReadProfileState(from); });
    checkSamePilot(from, loaded, before.profile, untouched);
    result.copy = copyFile(from, to);
    if (!result.copy && !result.copy.sameFile)
        throw SaveCopyError(result.copy.reason + "; nothing was saved.");
    // The edits go onto what the copy holds: the file as it is now.
    const ProfileState copied = ReadProfileState(to, ProfileRead::ForWriting);
    checkSamePilot(to, loaded, copied.profile, "The edits were not written into it.");
    merge(loaded, edited, copied.profile, result);
    WriteProfile(to, result.saved);
    result.written = true;
    return result;
}

SaveResult saveLoadedProfileAs(const std::string &from, const ProfileState &loaded,
                               const std::string &to, const PlayerProfile &edited)
{
    SaveResult result;
    result.copyTarget = to;
    std::error_code ec;
    if (std::filesystem::equivalent(pathFromUtf8(from), pathFromUtf8(to), ec))
        throw SaveCopyError(to + " holds another pilot by now, which Save As must not replace "
                                 "with this one; nothing was saved.");
    if (!loaded.whole() || loaded.bytes.size() < layout::kMinimumSize)
        throw SaveCopyError("The profile as it was loaded, " + std::to_string(loaded.size) +
                            " bytes, was too large to keep; nothing was saved.");
    std::vector<std::uint8_t> bytes = loaded.bytes;
    encodeProfile(
        edited, std::span<std::uint8_t, layout::kMinimumSize>(bytes.data(), layout::kMinimumSize));
    result.copy = writeFileBytes(bytes, to);
    if (!result.copy)
        throw SaveCopyError(result.copy.reason + "; nothing was saved.");
    result.saved = edited;
    result.written = true;
    return result;
}

} // namespace veltrix
