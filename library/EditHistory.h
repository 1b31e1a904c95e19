#pragma once

// The edits of the shown profile, for undo and redo: the profile as it was at the load and after
// each edit since, and where in that list the window stands. An edit after an undo drops what
// could have been done again. Another program's write that comes under the edits moves every
// step onto it, so that no undo ever brings back a value that the other program replaced.

#include "profile/PlayerProfile.h"
#include "profile/ProfileFields.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace veltrix {

class EditHistory
{
public:
    // One step taken back or done again.
    struct Change
    {
        PlayerProfile shown;       // what the window shows now
        PlayerProfile before;      // what it showed before the step
        std::vector<Field> fields; // in which the two differ
    };

    // A history that begins at `shown` (a load): nothing to take back yet.
    void start(const PlayerProfile &shown);
    // No history: nothing loaded is shown.
    void clear();
    [[nodiscard]] bool started() const noexcept { return !m_states.empty(); }

    // The user changed the shown profile into `shown`: a step of its own, and nothing can be
    // done again after it. Nothing when no field changed, or without a history.
    void edited(const PlayerProfile &shown);

    [[nodiscard]] bool canUndo() const noexcept { return m_at > 0; }
    [[nodiscard]] bool canRedo() const noexcept { return m_at + 1 < m_states.size(); }
    // The step before, or nothing. `shown` is what the window shows: an edit not told yet is
    // a step of its own, the last one.
    [[nodiscard]] std::optional<Change> undo(const PlayerProfile &shown);
    // The step after one taken back, or nothing (also after an edit not told yet).
    [[nodiscard]] std::optional<Change> redo(const PlayerProfile &shown);

    // Another program changed the file under the edits from `before` to `after`, and the
    // window shows `shown` now. In every step each field that held the file's old value takes
    // the new one, the user's own values stay, and the step the window stands on becomes
    // `shown`; a step that changes nothing any more goes.
    void rebase(const PlayerProfile &before, const PlayerProfile &after,
                const PlayerProfile &shown);

private:
    std::vector<PlayerProfile> m_states;
    std::size_t m_at = 0;
};

} // namespace veltrix
