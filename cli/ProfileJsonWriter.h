#pragma once

// A profile's JSON text, as show --json and --jsonl print it, without Qt. The form is documented
// in docs/profile-json.md; changing it means changing that document and its version.

#include "cli/FieldKindNames.h"
#include "profile/PlayerProfile.h"
#include "profile/ProfileFields.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int kJsonFormatVersion = 1;

enum class JsonLayout
{
    Indented, // as an element of show --json's array: four spaces a level, the array's at none
    Compact,  // one line, no spaces: a line of show --jsonl
};

// Writes the JSON objects of profile files as show has always written them: the keys of each
// object in alphabetical order, the layout and the escaping of Qt's QJsonDocument. Made straight
// as text, so that show needs no more memory for a thousand profiles than for one. Most of a
// profile's JSON is the same in every file (the keys, the layout, the game's own names): what the
// writer writes of it is made once and then copied, the text of each field once for each value
// it holds.
class ProfileJsonWriter
{
public:
    explicit ProfileJsonWriter(JsonLayout layout);

    // Appends the object of one profile file (`file` in UTF-8) whose doubts (profileDoubts())
    // are `doubts` to `out`.
    void append(std::string &out, std::string_view file, const veltrix::PlayerProfile &profile,
                const std::vector<std::string> &doubts);

private:
    enum class Member
    {
        Format,
        Version,
        File,
        Name,
        Doubts,
        Fields, // a kind of field, `kind` below
    };
    struct MemberOf
    {
        std::string_view key;
        Member member;
        const FieldKindNames *kind = nullptr;
        std::span<const veltrix::Field> fields = {}; // of the kind, within editableFields()
    };

    // The text of the field at `place` in editableFields() holding `value`: of a kind of one,
    // the member's value; of a kind of many, its element of the array with what comes before
    // it after another element.
    const std::string &fieldText(std::size_t place, unsigned value)
    {
        const std::size_t at = m_firstText[place] + value;
        if (at >= m_firstText[place + 1]) // more than the field's bits hold: not from a file
            return makeFieldText(place, value, m_oddText);
        const std::string &text = m_fieldTexts[at];
        return text.empty() ? makeFieldText(place, value, m_fieldTexts[at]) : text;
    }
    const std::string &makeFieldText(std::size_t place, unsigned value, std::string &text);

    JsonLayout m_layout;
    std::vector<MemberOf> m_members; // in the order they are written
    // Each field's texts by value, from m_firstText[its place in editableFields()] on, one for
    // each value its bits can hold; empty: not made yet.
    std::vector<std::string> m_fieldTexts;
    std::array<std::size_t, veltrix::kFieldCount + 1> m_firstText = {};
    std::string m_oddText;
    // The object's text but for the values that differ between profiles: the pieces before,
    // between and after those values, and the members whose values they are.
    std::vector<std::string> m_pieces;
    std::vector<const MemberOf *> m_slots;
};

} // namespace cli
