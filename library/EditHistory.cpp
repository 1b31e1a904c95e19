// The steps of the shown profile since its load, undone and redone.

#include "library/EditHistory.h"

namespace veltrix {

void EditHistory::start(const PlayerProfile &shown)
{
    m_states.assign(1, shown);
    m_at = 0;
}

void EditHistory::clear()
{
    m_states.clear();
    m_at = 0;
}

void EditHistory::edited(const PlayerProfile &shown)
{
    if (!started() || m_states[m_at] == shown)
        return;
    m_states.resize(m_at + 1);
    m_states.push_back(shown);
    m_at = m_states.size() - 1;
}

std::optional<EditHistory::Change> EditHistory::undo(const PlayerProfile &shown)
{
    edited(shown);
    if (!canUndo())
        return std::nullopt;
    --m_at;
    const PlayerProfile &before = m_states[m_at + 1];
    return Change{m_states[m_at], before, changedFields(before, m_states[m_at])};
}

std::optional<EditHistory::Change> EditHistory::redo(const PlayerProfile &shown)
{
    edited(shown);
    if (!canRedo())
        return std::nullopt;
    ++m_at;
    const PlayerProfile &before = m_states[m_at - 1];
    return Change{m_states[m_at], before, changedFields(before, m_states[m_at])};
}

void EditHistory::rebase(const PlayerProfile &before, const PlayerProfile &after,
                         const PlayerProfile &shown)
{
    if (!started())
        return;
    for (PlayerProfile &state : m_states)
        state = withFieldsOf(after, state, changedFields(before, state));
    m_states[m_at] = shown;
    // Two steps alike are one: the edit between them was the other program's value too.
    std::vector<PlayerProfile> kept;
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        if (kept.empty() || kept.back() != m_states[i])
            kept.push_back(m_states[i]);
        if (i == m_at)
            at = kept.size() - 1;
    }
    m_states = std::move(kept);
    m_at = at;
}

} // namespace veltrix
