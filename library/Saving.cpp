// Save and Save As on the files: the user's edits merged into the file as it is now, under the
// profile's lock, through one descriptor, with a backup made only for the write that happens.

#include "library/Saving.h"

#include "library/ProfilePaths.h"
#include "platform/FileErrors.h"
#include "platform/PathText.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileLayout.h"
#include "profile/Windows1252.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

namespace veltrix {

bool Waiting::wait(std::chrono::milliseconds ms) const
{
    if (pause)
        return pause(ms);
    std::this_thread::sleep_for(ms);
    return true;
}

namespace {

// How often Save reads, merges and writes again when the file changed under it.
constexpr int kAttempts = 3;
// Between two tries of a lock that another program of ours holds.
constexpr std::chrono::milliseconds kLockRetry(10);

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

bool contains(const std::vector<Field> &fields, Field field)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// The edits put onto the file as it is now (`now`), and what that says about the other writer.
void merge(const SaveRequest &request, const PlayerProfile &now, SaveResult &result)
{
    result.saved = withFieldsOf(now, request.edited, request.fields);
    result.found = now;
    result.theirs.clear();
    result.overruled.clear();
    for (const Field field : changedFields(request.loaded.profile, now)) {
        if (!contains(request.fields, field))
            result.theirs.push_back(field);
        else if (fieldValue(now, field) != fieldValue(request.edited, field))
            result.overruled.push_back(field);
    }
}

bool exists(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(pathFromUtf8(path), ec).type() !=
           std::filesystem::file_type::not_found;
}

// What a save that wrote nothing says of the backup: only one that is there is named.
std::string untouched(const std::string &backup)
{
    return backup.empty() || !exists(backup)
               ? std::string("Nothing was saved.")
               : "Nothing was saved, and the backup " + backup + " was left as it was.";
}

std::string otherPilot(const std::string &path, const PlayerProfile &now,
                       const PlayerProfile &loaded, const std::string &outcome)
{
    return path + " now holds another pilot, \"" + pilotNameText(now) + "\", not \"" +
           pilotNameText(loaded) + "\". " + outcome;
}

std::string stillChanging(const std::string &path, const std::string &outcome)
{
    return path + " kept changing while it was being saved (another program is writing it). " +
           outcome + " Try again in a moment.";
}

// A reading of the open file that the rule takes as the file: it is a whole profile that two
// readings a moment apart agree on, and no shorter than the version known (`known`, when its
// bytes were kept), or it is that version itself. Nothing when it did not settle in time, or
// the name stands for another file by now (`replaced`). A file that stays too short to be a
// profile throws its ProfileFormatError.
std::optional<ProfileState> settledReading(OpenProfile &file, const ProfileState &known,
                                           const Waiting &waiting, bool &replaced)
{
    replaced = false;
    const bool knownBytes = !known.bytes.empty() && known.whole();
    std::optional<ProfileState> previous;
    std::optional<std::uint64_t> previousBrokenSize;
    for (std::chrono::milliseconds waited(0);; waited += waiting.moment) {
        std::optional<ProfileState> now;
        std::exception_ptr broken;
        std::uint64_t brokenSize = 0;
        try {
            now = file.read();
        } catch (const ProfileFormatError &) {
            broken = std::current_exception();
            brokenSize = file.size();
        }
        if (!file.stillNamed()) {
            replaced = true;
            return std::nullopt;
        }
        if (now) {
            if (knownBytes && now->sameBytes(known))
                return now;
            const bool shorter = knownBytes && now->size < known.size;
            if (previous && previous->sameBytes(*now) && !shorter)
                return now;
        } else if (previousBrokenSize && *previousBrokenSize == brokenSize && brokenSize > 0) {
            std::rethrow_exception(broken); // stays too short: no profile, not a moment's state
        }
        if (waited >= waiting.settle) {
            if (broken)
                std::rethrow_exception(broken);
            return std::nullopt;
        }
        previous = std::move(now);
        previousBrokenSize = broken ? std::optional(brokenSize) : std::nullopt;
        if (!waiting.wait(waiting.moment))
            return std::nullopt;
    }
}

// Takes the profile's lock on `file`, waiting for another program of ours that holds it.
void lock(OpenProfile &file, const Waiting &waiting)
{
    bool told = false;
    for (std::chrono::milliseconds waited(0); !file.tryLock(); waited += kLockRetry) {
        if (!told && waiting.lockHeld)
            waiting.lockHeld();
        told = true;
        if (waited >= waiting.lock || !waiting.wait(kLockRetry))
            throw FileIoError(file.path() + " is being saved by another program");
    }
}

// A profile that this user may not write: a save that would change nothing needed none.
bool wouldChangeNothing(const SaveRequest &request)
{
    try {
        const ProfileState now = ReadProfileState(request.path, ProfileRead::Whole);
        return samePilot(now.profile, request.loaded.profile) &&
               changedFields(now.profile, withFieldsOf(now.profile, request.edited, request.fields))
                   .empty();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

SaveResult saveEdits(const SaveRequest &request)
{
    const std::string &path = request.path;
    SaveResult result;
    result.copyTarget = request.backup == Backup::Make ? backupPath(path) : std::string();
    const auto outcome = [&] { return untouched(result.copyTarget); };
    removeLeftoverTemporaries(folderPart(path));
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Opened for writing first: a file that cannot be written gets no fresh backup.
        std::optional<OpenProfile> file;
        try {
            file.emplace(path, request.loaded.file);
        } catch (const FileOpenError &refused) {
            if (wouldChangeNothing(request)) {
                result.status = SaveStatus::NothingToChange;
                result.saved = request.edited;
                return result;
            }
            withOutcome(outcome(), [&] { throw refused; });
        }
        withOutcome(outcome(), [&] { lock(*file, request.waiting); });
        bool replaced = false;
        // Still a whole profile of the same pilot: a file cut short, half-written or replaced
        // since it was loaded must not take the place of the last good backup.
        const std::optional<ProfileState> now = withOutcome(outcome(), [&] {
            return settledReading(*file, request.loaded, request.waiting, replaced);
        });
        if (replaced)
            continue; // a new file renamed over it: merged onto that one
        if (!now) {
            result.status = SaveStatus::StillChanging;
            result.message = stillChanging(path, outcome());
            return result;
        }
        if (!samePilot(now->profile, request.loaded.profile)) {
            result.status = SaveStatus::OtherPilot;
            result.message = otherPilot(path, now->profile, request.loaded.profile, outcome());
            return result;
        }
        merge(request, now->profile, result);
        if (changedFields(now->profile, result.saved).empty()) {
            // A second copy of the unchanged file would take the place of the backup that
            // holds it as it was before the last change.
            result.status = SaveStatus::NothingToChange;
            result.file = *now;
            return result;
        }
        std::optional<PreparedBackup> backup;
        if (request.backup == Backup::Make) {
            if (now->whole())
                backup = prepareBackup(now->bytes, result.copyTarget, file->stream());
            else
                result.copy = copyFile(path, result.copyTarget, Links::Refuse); // too large to keep
        }
        // Written by another program since the reading, or replaced: merge again. The
        // prepared backup goes with this attempt, the old one stays.
        const bool same = withOutcome(
            outcome(), [&] { return file->read().sameBytes(*now) && file->stillNamed(); });
        if (!same)
            continue;
        if (backup)
            result.copy = backup->commit();
        const std::string kept = result.copy ? " Its backup " + result.copyTarget +
                                                   " holds it as it was before this save."
                                             : std::string();
        try {
            result.file = file->write(result.saved, *now);
            // Renamed over, or written by the game, while we wrote: the edits are merged again
            // onto what is there now.
            const bool stayed = file->stillNamed() && file->read().sameBytes(result.file);
            file->close();
            if (!stayed)
                continue;
        } catch (const FileIoError &failed) {
            throw FileIoError(std::string(failed.what()) + kept);
        }
        result.status = SaveStatus::Written;
        result.written = true;
        return result;
    }
    result.status = SaveStatus::StillChanging;
    result.message = stillChanging(path, outcome());
    return result;
}

SaveResult saveEditsAs(const SaveAsRequest &as)
{
    const std::string &target = as.target;
    SaveRequest request = as.from;
    request.backup = Backup::Skip;
    if (request.loaded.size == 0) {
        // A record alone: the file as it is now is the one loaded, and must hold its pilot.
        const PlayerProfile shown = request.loaded.profile;
        request.loaded = withOutcome("Nothing was saved.", [&] {
            return ReadProfileState(request.path, ProfileRead::Whole);
        });
        if (!samePilot(request.loaded.profile, shown))
            throw OtherPilotError(
                otherPilot(request.path, request.loaded.profile, shown, "Nothing was saved."));
        request.loaded.profile = shown;
    }
    std::error_code ec;
    if (std::filesystem::equivalent(pathFromUtf8(request.path), pathFromUtf8(target), ec)) {
        SaveResult result = saveEdits(request);
        result.copyTarget = target;
        result.copy = {false,
                       "Cannot copy " + request.path + " to " + target + ": they are the same file",
                       true};
        return result;
    }
    SaveResult result;
    result.copyTarget = target;
    const std::string nothing = "nothing was saved.";
    // The file as it is now, when it is still a whole profile of the pilot shown.
    std::optional<ProfileState> now;
    try {
        OpenProfile file(request.path, request.loaded.file);
        bool replaced = false;
        now = settledReading(file, request.loaded, request.waiting, replaced);
        if (now && !samePilot(now->profile, request.loaded.profile))
            now.reset();
    } catch (const std::exception &) {
        // Gone, unreadable, no profile: the bytes as loaded are the copy's.
    }
    std::vector<std::uint8_t> bytes;
    if (now && now->whole()) {
        merge(request, now->profile, result);
        bytes = now->bytes;
    } else {
        const ProfileState &loaded = request.loaded;
        if (!loaded.whole() || loaded.bytes.size() < layout::kMinimumSize)
            throw SaveCopyError(request.path + " cannot be copied as it was loaded (" +
                                std::to_string(loaded.size) + " bytes, not kept); " + nothing);
        result.saved = request.edited;
        bytes = loaded.bytes;
    }
    encodeProfile(result.saved, std::span<std::uint8_t, layout::kMinimumSize>(
                                    bytes.data(), layout::kMinimumSize));
    removeLeftoverTemporaries(folderPart(target));
    result.copy = writeFileBytes(bytes, target);
    if (!result.copy) {
        // Said as a copy of the shown file, which is what Save As makes.
        const std::string written = "Cannot write " + target;
        if (result.copy.reason.starts_with(written))
            result.copy.reason.replace(0, written.size(),
                                       "Cannot copy " + request.path + " to " + target);
        throw SaveCopyError(result.copy.reason + "; " + nothing);
    }
    result.status = SaveStatus::Written;
    result.written = true;
    return result;
}

std::string doubtText(const std::string &path, const std::vector<std::string> &doubts)
{
    if (doubts.empty())
        return {};
    std::string text = path + " does not look like a player profile: ";
    for (std::size_t i = 0; i < doubts.size(); ++i)
        text += (i ? "; " : "") + doubts[i];
    return text + ".";
}

std::string targetDoubt(const std::string &target)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(pathFromUtf8(target), ec);
    // Not there, or not to be written anyway: the copy says what is wrong with it.
    if (ec || !fs::is_regular_file(st) ||
        (st.permissions() & (fs::perms::owner_write | fs::perms::group_write |
                             fs::perms::others_write)) == fs::perms::none)
        return {};
    try {
        return doubtText(target, profileDoubts(ReadProfileState(target).profile));
    } catch (const ProfileFormatError &e) {
        return e.what() + std::string(".");
    } catch (const std::exception &) {
        return {};
    }
}

SaveResult saveProfile(const std::string &path, const PlayerProfile &loaded,
                       const PlayerProfile &edited, Backup backup)
{
    SaveRequest request;
    request.path = path;
    request.loaded.profile = loaded;
    request.edited = edited;
    request.fields = changedFields(loaded, edited);
    request.backup = backup;
    SaveResult result = saveEdits(request);
    if (result.status == SaveStatus::OtherPilot)
        throw OtherPilotError(result.message);
    if (result.status == SaveStatus::StillChanging)
        throw FileIoError(result.message);
    return result;
}

} // namespace veltrix
