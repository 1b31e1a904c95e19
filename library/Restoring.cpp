// Putting a backup back: the two files swapped in steps that each replace a whole file, under the
// profile's lock, with the profile kept beside them until the backup holds it.

#include "library/Restoring.h"

#include "library/ProfilePaths.h"
#include "platform/FileCopy.h"
#include "platform/FileErrors.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/PathText.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"
#include "profile/Windows1252.h"

#include <filesystem>
#include <optional>

namespace veltrix {

namespace {

const std::string kNothing = "Nothing was restored.";

using Bytes = std::vector<std::uint8_t>;

// All bytes of the file at `path`; a file larger than any profile is refused rather than held.
Bytes wholeFile(const std::string &path)
{
    FileStream file(path, FileStream::Mode::Read);
    if (file.size() > kMaxKeptProfileSize)
        throw FileIoError(path + " is " + std::to_string(file.size()) +
                          " bytes long, too large for a player profile");
    Bytes bytes(std::size_t(file.size()) + 1); // one more: a file that grew is read to its end
    std::size_t got = 0;
    while (std::size_t n = file.read(std::span(bytes).subspan(got))) {
        got += n;
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        if (got > kMaxKeptProfileSize)
            throw FileIoError(path + " grew too large for a player profile while it was read");
    }
    bytes.resize(got);
    file.close();
    return bytes;
}

std::optional<PlayerProfile> decoded(const Bytes &bytes)
{
    if (bytes.size() < layout::kMinimumSize)
        return std::nullopt;
    PlayerProfile p;
    decodeProfile(
        std::span<const std::uint8_t, layout::kMinimumSize>(bytes.data(), layout::kMinimumSize), p);
    return p;
}

bool exists(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::exists(pathFromUtf8(path), ec);
}

void removeKept(const std::string &kept)
{
    std::error_code ec;
    std::filesystem::remove(pathFromUtf8(kept), ec);
}

// Runs `step`, which writes nothing; the file layer's errors are said with "Nothing was
// restored." after them.
template<typename Step> auto beforeWriting(Step step)
{
    try {
        return step();
    } catch (const FileOpenError &e) {
        throw FileOpenError(e.path(), (e.reason().empty() ? "" : e.reason() + ". ") + kNothing);
    } catch (const ProfileFormatError &e) {
        throw ProfileFormatError(std::string(e.what()) + ". " + kNothing);
    } catch (const FileIoError &e) {
        throw FileIoError(std::string(e.what()) + ". " + kNothing);
    }
}

// Replaces `target` with `bytes`, or says why it could not, and `outcome` after that.
void replaceWith(const Bytes &bytes, const std::string &target, const std::string &outcome)
{
    const CopyResult written = writeFileBytes(bytes, target);
    if (!written)
        throw FileIoError(outcome.empty() ? written.reason : written.reason + ". " + outcome);
}

// The backup, read and checked: a profile, of the same pilot as `profile` (when that is one).
// What Force lets pass goes into `result.forced`.
Bytes checkedBackup(const std::string &backup, const std::optional<PlayerProfile> &profile,
                    RestoreChecks checks, RestoreResult &result)
{
    if (!exists(backup))
        throw RestoreRefusal("There is no backup " + backup +
                             " to put back (Save and set keep one). " + kNothing);
    Bytes bytes = wholeFile(backup);
    const std::optional<PlayerProfile> p = decoded(bytes);
    if (!p)
        throw RestoreRefusal(
            backup + " is not a player profile: it has " + std::to_string(bytes.size()) +
            (bytes.size() == 1 ? " byte" : " bytes") + ", a profile has at least " +
            std::to_string(layout::kMinimumSize) + ". " + kNothing);
    std::vector<std::string> doubts;
    for (const std::string &doubt : profileDoubts(*p))
        doubts.push_back(doubt);
    if (profile && !samePilot(*profile, *p))
        doubts.push_back("it holds another pilot, \"" + pilotNameText(*p) + "\", not \"" +
                         pilotNameText(*profile) + "\"");
    if (!doubts.empty() && checks == RestoreChecks::Refuse) {
        std::string why;
        for (const std::string &doubt : doubts)
            why += (why.empty() ? "" : "; ") + doubt;
        throw RestoreRefusal(backup + " does not look like a backup of this profile: " + why +
                                 ". " + kNothing,
                             true);
    }
    result.forced = doubts;
    result.now = *p;
    return bytes;
}

} // namespace

std::string keptPath(const std::string &path)
{
    return path + ".before-restore";
}

RestoreResult restoreBackup(const std::string &path, RestoreChecks checks)
{
    RestoreResult result;
    result.backup = backupPath(path);
    std::error_code ec;
    if (result.backup == path ||
        std::filesystem::equivalent(pathFromUtf8(path), pathFromUtf8(result.backup), ec))
        throw RestoreRefusal(path + " is a backup itself: name the profile it is the backup of. " +
                             kNothing);

    if (!exists(path)) {
        // Nothing to keep: the profile is made from the backup, which stays as it is.
        beforeWriting([&] { return checkedBackup(result.backup, std::nullopt, checks, result); });
        const CopyResult copied = copyFile(result.backup, path);
        if (!copied)
            throw FileIoError(copied.reason + ". " + kNothing);
        result.changed = result.madeFromBackup = true;
        return result;
    }

    std::optional<FileLock> lock;
    beforeWriting([&] { lock.emplace(path); });
    const Bytes profile = beforeWriting([&] { return wholeFile(path); });
    result.was = decoded(profile);
    const std::string kept = keptPath(path);
    if (exists(kept)) {
        // What a restore cut short left behind, told apart by what the two files hold now.
        const auto [earlier, backup] = beforeWriting([&] {
            return std::pair(wholeFile(kept),
                             exists(result.backup) ? wholeFile(result.backup) : Bytes());
        });
        // It holds the profile as it was: left before anything else was written (the same as
        // the profile), after the backup had taken it too (the same as the backup), or between
        // (the profile holds the backup's bytes already).
        if (earlier != profile) {
            if (earlier != backup) {
                if (profile != backup)
                    throw RestoreRefusal(kept +
                                         " is left from a restore that was cut short, and "
                                         "holds neither the profile nor its backup: move "
                                         "it away and try again. " +
                                         kNothing);
                replaceWith(earlier, result.backup,
                            "The profile has been put back from " + result.backup + "; " + kept +
                                " holds it as it was.");
            }
            removeKept(kept);
            result.was = decoded(earlier);
            result.now = decoded(profile).value_or(PlayerProfile{});
            result.changed = result.finishedEarlier = true;
            return result;
        }
        removeKept(kept);
    }

    const Bytes backup = beforeWriting([&] {
        Bytes bytes = checkedBackup(result.backup, result.was, checks, result);
        // The backup takes the profile's bytes at the end: one that cannot is refused now.
        FileStream writable(result.backup, FileStream::Mode::ReadWrite);
        writable.close();
        return bytes;
    });
    if (backup == profile)
        return result;

    replaceWith(profile, kept, kNothing);
    // Where the lock's handle would keep the profile from being replaced, it goes now: any
    // other program's handle (a save under its own lock) still keeps it, and the restore stops.
    if (!kLockedFileReplaceable)
        lock.reset();
    try {
        // The game takes no lock: what it wrote since the reading above must not be replaced.
        if (beforeWriting([&] { return wholeFile(path); }) != profile)
            throw FileIoError(path +
                              " was changed by another program while the backup was "
                              "being put back. " +
                              kNothing + " Try again.");
        replaceWith(backup, path, kNothing);
    } catch (...) {
        removeKept(kept);
        throw;
    }
    result.changed = true;
    try {
        // The file now under the profile's name is the one our other programs lock: the backup
        // is written under its lock, so that a save starting meanwhile cannot interleave.
        const FileLock replaced(path);
        replaceWith(profile, result.backup, {});
    } catch (const std::exception &e) {
        result.backupFailure = e.what();
        return result;
    }
    removeKept(kept);
    return result;
}

} // namespace veltrix
