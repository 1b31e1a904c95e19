#pragma once

// The editing session: which profiles the window works on, which one it shows, the file as it
// was loaded, and the window's rules for loading, stepping, opening, following a change on disk
// and saving, with their outcomes as values that the window turns into what it shows and says.
// Plain C++: the rules are tested without a display.
//
// "As loaded" is the file as far as we know it: read at the load, written by our save, or
// followed after another program wrote it. Any change of the file on disk that is not that is
// another program's, and the user's edits are the fields in which the shown record differs
// from it. A file caught in the middle of being written (too short, or changing between two
// looks) is looked at again, a moment later, for a few seconds, before it counts as broken.

#include "library/ProfileFolder.h"
#include "library/Saving.h"
#include "profile/PlayerProfile.h"
#include "profile/ProfileFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veltrix {

class EditingSession
{
public:
    // `waiting.moment` is also the time between two looks at a file being written, and
    // `waiting.settle` how long it is looked at before it counts as broken.
    explicit EditingSession(Waiting waiting = {});

    [[nodiscard]] const Waiting &waiting() const noexcept { return m_waiting; }

    // ---- The list

    // The profiles found at start-up, each with its folder; the first is current.
    void setProfiles(std::vector<ListedProfile> profiles);
    // Files chosen with Open, dropped or named together: those in the first one's folder, in
    // the order given, become the list (the first is current); the others are left out and
    // returned, since the list holds the files of one folder.
    [[nodiscard]] std::vector<std::string> openFiles(const std::vector<std::string> &files);
    [[nodiscard]] const std::vector<ListedProfile> &profiles() const noexcept { return m_list; }
    [[nodiscard]] std::size_t current() const noexcept { return m_current; }
    // The folder of the list (the found folder, or the one opened from).
    [[nodiscard]] const std::string &folder() const noexcept { return m_folder; }
    void setFolder(std::string folder) { m_folder = std::move(folder); }
    [[nodiscard]] bool canStepDown() const noexcept { return m_current > 0; }
    [[nodiscard]] bool canStepUp() const noexcept { return m_current + 1 < m_list.size(); }
    // One down (`by` < 0) or up (> 0), within the list; false when there is nowhere to go.
    bool step(int by);
    // The current profile's file and its folder; empty without a list.
    [[nodiscard]] std::string currentPath() const;
    [[nodiscard]] std::string currentFolder() const;

    // ---- Loading and following

    enum class Look
    {
        Shown,     // the file is loaded (loaded() holds it); show it
        Unchanged, // the file is as known: nothing to show anew
        KeptEdits, // another pilot is in the file now; the edits stay shown, unsaved
        Waiting,   // the file is being written: look again after waiting().moment
        Failed,    // it cannot be read, or stayed broken: `error` says why (told once)
    };
    struct LookResult
    {
        Look look = Look::Unchanged;
        // With Shown: what the window shows (the file, with the edits kept on top of it).
        PlayerProfile shown;
        // With Shown: the file did not look like a profile before and does now (to be told).
        bool newDoubts = false;
        // With Shown after Failed: a broken file became whole (its message is out of date).
        bool recovered = false;
        std::string error;
    };

    // Reads the current profile anew, forgetting the state before: Shown, Waiting (a file too
    // short to be a profile, for now), or Failed.
    [[nodiscard]] LookResult load();
    // Whether a profile is loaded: what Save and Save As need.
    [[nodiscard]] bool hasLoaded() const noexcept { return m_loaded.has_value(); }
    [[nodiscard]] const ProfileState &loaded() const { return *m_loaded; }

    // The current file may have changed on disk (the watch told, or a look is due), while the
    // window shows `edited`. Not loaded: as load(). Loaded: Unchanged; Shown with the file's
    // new state and the edits kept (the fields in which `edited` differs from the state as
    // loaded); KeptEdits for another pilot with edits pending; Waiting while it changes or is
    // too short or shorter than before; Failed once when it stays broken.
    [[nodiscard]] LookResult lookAgain(const PlayerProfile &edited);

    // ---- Saving

    // What Save writes: the edits of `edited` against the state as loaded, onto the current file.
    [[nodiscard]] SaveRequest saveRequest(const PlayerProfile &edited) const;
    // Takes a save's outcome (of saveEdits() or saveEditsAs() run with a request of this
    // session, on any thread) and returns what the window shows now: the file as saved, with
    // the edits made meanwhile (`editedNow` against `editedAtSave`) still on top of it.
    [[nodiscard]] PlayerProfile saved(const SaveResult &result, const PlayerProfile &editedAtSave,
                                      const PlayerProfile &editedNow);
    // The same for Save As, which changes the shown file only when it was its target.
    [[nodiscard]] PlayerProfile savedAs(const SaveResult &result, const PlayerProfile &editedAtSave,
                                        const PlayerProfile &editedNow);

    // The record shown when `base` replaces `before`: `base` with the fields in which `now`
    // differs from `before` (the user's edits) kept.
    [[nodiscard]] static PlayerProfile
    keepingEdits(const PlayerProfile &base, const PlayerProfile &before, const PlayerProfile &now);

private:
    LookResult readCurrent(const PlayerProfile &edited);

    Waiting m_waiting;
    std::vector<ListedProfile> m_list;
    std::size_t m_current = 0;
    std::string m_folder;
    std::optional<ProfileState> m_loaded;
    // A file being written: the reading before, how many looks it has had, whether it was
    // reported broken.
    std::optional<ProfileState> m_previous;
    std::optional<std::uint64_t> m_previousBrokenSize;
    int m_looks = 0;
    bool m_reported = false;
};

} // namespace veltrix
