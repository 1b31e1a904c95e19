// The editing session's rules: the list and the shown profile, loading and following the file
// with patience for one that is being written, and what a save leaves shown.

#include "library/EditingSession.h"

#include "library/ProfilePaths.h"
#include "platform/PathText.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"

#include <filesystem>

namespace veltrix {

EditingSession::EditingSession(Waiting waiting) : m_waiting(std::move(waiting)) {}

void EditingSession::setProfiles(std::vector<ListedProfile> profiles)
{
    m_list = std::move(profiles);
    m_current = 0;
    m_loaded.reset();
}

std::vector<std::string> EditingSession::openFiles(const std::vector<std::string> &files)
{
    std::vector<std::string> leftOut;
    if (files.empty())
        return leftOut;
    m_folder = folderPart(files.front());
    m_list.clear();
    m_current = 0;
    m_loaded.reset();
    for (const std::string &file : files) {
        if (folderPart(file) == m_folder)
            m_list.push_back({m_folder, namePart(file)});
        else
            leftOut.push_back(file);
    }
    return leftOut;
}

bool EditingSession::step(int by)
{
    if ((by < 0 && !canStepDown()) || (by > 0 && !canStepUp()) || by == 0)
        return false;
    m_current = by < 0 ? m_current - 1 : m_current + 1;
    return true;
}

std::string EditingSession::currentPath() const
{
    if (m_current >= m_list.size())
        return {};
    const ListedProfile &entry = m_list[m_current];
    return profilePath(entry.folder, entry.name);
}

std::string EditingSession::currentFolder() const
{
    return m_current < m_list.size() ? m_list[m_current].folder : m_folder;
}

EditingSession::LookResult EditingSession::load()
{
    m_loaded.reset();
    m_previous.reset();
    m_previousBrokenSize.reset();
    m_looks = 0;
    m_reported = false;
    return readCurrent(PlayerProfile{});
}

EditingSession::LookResult EditingSession::lookAgain(const PlayerProfile &edited)
{
    return readCurrent(edited);
}

EditingSession::LookResult EditingSession::readCurrent(const PlayerProfile &edited)
{
    const std::string path = currentPath();
    if (path.empty())
        return {};
    std::optional<ProfileState> now;
    std::string error;
    bool tooShort = false;
    std::uint64_t brokenSize = 0;
    try {
        now = ReadProfileState(path, ProfileRead::Whole);
    } catch (const ProfileFormatError &e) {
        error = e.what();
        tooShort = true;
        std::error_code ec;
        brokenSize = std::filesystem::file_size(pathFromUtf8(path), ec);
    } catch (const std::exception &e) {
        error = e.what();
    }
    const bool patienceOver = m_looks * m_waiting.moment >= m_waiting.settle;
    const auto waitAgain = [&] {
        ++m_looks;
        LookResult waiting;
        waiting.look = Look::Waiting;
        waiting.error = error;
        return waiting;
    };
    const auto settledDown = [&] {
        m_previous.reset();
        m_previousBrokenSize.reset();
        m_looks = 0;
    };

    if (!now) {
        // Too short for now, or gone for the moment of a rewrite: the game may be writing it.
        // A file of the same size at two looks is no moment's state; neither is one that
        // could not be opened when it was first stepped to.
        // A file that was whole before is waited for until the patience is over.
        const bool settledBroken = !m_loaded && tooShort && brokenSize > 0 &&
                                   m_previousBrokenSize && *m_previousBrokenSize == brokenSize;
        if (!settledBroken && !patienceOver && (tooShort || m_loaded)) {
            m_previous.reset();
            m_previousBrokenSize = tooShort ? std::optional(brokenSize) : std::nullopt;
            return waitAgain();
        }
        settledDown();
        if (m_reported)
            return {}; // told once; told again only after it was whole
        m_reported = true;
        LookResult failed;
        failed.look = Look::Failed;
        failed.error = error;
        return failed;
    }

    LookResult shown;
    shown.look = Look::Shown;
    shown.recovered = m_reported;
    if (!m_loaded) {
        settledDown();
        m_reported = false;
        shown.shown = now->profile;
        shown.newDoubts = !profileDoubts(now->profile).empty();
        m_loaded = std::move(now);
        return shown;
    }
    if (now->sameBytes(*m_loaded)) {
        settledDown();
        if (!m_reported)
            return {};
        m_reported = false;
        shown.shown = edited;
        return shown;
    }
    // Changed by another program: taken once two looks a moment apart agree, and it is no
    // shorter than the version before (a file being written grows back), or at the latest
    // when the patience is over.
    const bool agrees = m_previous && m_previous->sameBytes(*now);
    if (!patienceOver && (!agrees || now->size < m_loaded->size)) {
        m_previous = std::move(now);
        m_previousBrokenSize.reset();
        return waitAgain();
    }
    settledDown();
    m_reported = false;
    const std::vector<Field> edits = changedFields(m_loaded->profile, edited);
    if (!edits.empty() && !samePilot(now->profile, m_loaded->profile)) {
        LookResult kept;
        kept.look = Look::KeptEdits;
        return kept;
    }
    const bool doubtedBefore = !profileDoubts(m_loaded->profile).empty();
    shown.shown = keepingEdits(now->profile, m_loaded->profile, edited);
    shown.newDoubts = !doubtedBefore && !profileDoubts(now->profile).empty();
    m_loaded = std::move(now);
    return shown;
}

PlayerProfile EditingSession::keepingEdits(const PlayerProfile &base, const PlayerProfile &before,
                                           const PlayerProfile &now)
{
    return withFieldsOf(base, now, changedFields(before, now));
}

SaveRequest EditingSession::saveRequest(const PlayerProfile &edited) const
{
    SaveRequest request;
    request.path = currentPath();
    request.loaded = *m_loaded;
    request.edited = edited;
    request.fields = changedFields(m_loaded->profile, edited);
    request.waiting = m_waiting;
    return request;
}

PlayerProfile EditingSession::saved(const SaveResult &result, const PlayerProfile &editedAtSave,
                                    const PlayerProfile &editedNow)
{
    switch (result.status) {
    case SaveStatus::Written:
    case SaveStatus::NothingToChange:
        if (!result.file.bytes.empty())
            m_loaded = result.file;
        return keepingEdits(result.saved, editedAtSave, editedNow);
    case SaveStatus::OtherPilot:
    case SaveStatus::StillChanging:
        break;
    }
    return editedNow;
}

PlayerProfile EditingSession::savedAs(const SaveResult &result, const PlayerProfile &editedAtSave,
                                      const PlayerProfile &editedNow)
{
    // A copy into another file leaves the shown one as it was, edits and all.
    return result.copy.sameFile ? saved(result, editedAtSave, editedNow) : editedNow;
}

} // namespace veltrix
