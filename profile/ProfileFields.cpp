// The table of editable fields: each one's bits in the file, its highest value, its kind and the
// game's names for it and its values.

#include "profile/ProfileFields.h"

#include "profile/GameTables.h"
#include "profile/ProfileLayout.h"
#include "profile/Windows1252.h"

#include <algorithm>
#include <charconv>

namespace veltrix {

namespace {

constexpr std::array<Field, kFieldCount> makeFields()
{
    std::array<Field, kFieldCount> fields{};
    std::size_t n = 0;
    fields[n++] = {FieldKind::Rank, 0};
    fields[n++] = {FieldKind::HighestMission, 0};
    for (std::size_t k = 0; k < kMissionCount; ++k)
        fields[n++] = {FieldKind::Medal, std::uint8_t(k)};
    for (std::size_t i = 0; i < kPasscodeCount; ++i)
        fields[n++] = {FieldKind::Passcode, std::uint8_t(i)};
    for (std::size_t i = 0; i < kItemCount; ++i)
        fields[n++] = {FieldKind::Item, std::uint8_t(i)};
    return fields;
}

constexpr std::array<Field, kFieldCount> kFields = makeFields();

std::string two(unsigned n)
{
    // Appended rather than joined with operator+: GCC 12 warns falsely (-Wrestrict) there.
    std::string s = n < 10 ? "0" : "";
    s += std::to_string(n);
    return s;
}

std::string joined(std::span<const std::string_view> words)
{
    std::string out;
    for (const std::string_view word : words)
        out += (out.empty() ? "" : ", ") + std::string(word);
    return out;
}

} // namespace

const std::array<Field, kFieldCount> &editableFields()
{
    return kFields;
}

bool countsMissions(FieldKind kind)
{
    return kind == FieldKind::HighestMission || kind == FieldKind::Medal;
}

std::span<const Field> fieldsOf(FieldKind kind)
{
    const auto first =
        std::find_if(kFields.begin(), kFields.end(), [kind](Field f) { return f.kind == kind; });
    const auto last =
        std::find_if(first, kFields.end(), [kind](Field f) { return f.kind != kind; });
    return {first, last};
}

FieldBits fieldBits(Field field)
{
    const unsigned i = field.index;
    switch (field.kind) {
    case FieldKind::Rank:
        return {layout::kRank, 0, 0xFF};
    case FieldKind::HighestMission:
        return {layout::kHighestMission, 0, 0xFF};
    case FieldKind::Medal:
        return {layout::kMedalsFirst + i / 4, 2 * (i % 4), 3};
    case FieldKind::Passcode:
        return {layout::kPasscodesFirst + i / 8, i % 8, 1};
    case FieldKind::Item:
        // Flags 0 to 5 in bits 2 to 7 of the first byte, 6 to 9 in bits 0 to 3 of the second,
        // 10 to 12 in its bits 5 to 7.
        if (i <= 5)
            return {layout::kItems1, i + 2, 1};
        return {layout::kItems2, i <= 9 ? i - 6 : i - 5, 1};
    }
    return {layout::kRank, 0, 0xFF};
}

unsigned highestValue(Field field)
{
    switch (field.kind) {
    case FieldKind::Rank:
        return unsigned(kRankCount - 1);
    case FieldKind::HighestMission:
        return unsigned(kHighestSteppedMission);
    case FieldKind::Medal:
        return unsigned(MedalWords.size() - 1);
    case FieldKind::Passcode:
    case FieldKind::Item:
        return 1;
    }
    return 0;
}

std::uint8_t fieldValue(const PlayerProfile &profile, Field field)
{
    switch (field.kind) {
    case FieldKind::Rank:
        return profile.Rank;
    case FieldKind::HighestMission:
        return profile.HighestMission;
    case FieldKind::Medal:
        return profile.Medals[medalIndexOfMission(field.index)];
    case FieldKind::Passcode:
        return profile.Passcodes[field.index];
    case FieldKind::Item:
        return profile.ItemFlags[field.index];
    }
    return 0;
}

void putFieldValue(PlayerProfile &profile, Field field, std::uint8_t value)
{
    switch (field.kind) {
    case FieldKind::Rank:
        profile.Rank = value;
        break;
    case FieldKind::HighestMission:
        profile.HighestMission = value;
        break;
    case FieldKind::Medal:
        profile.Medals[medalIndexOfMission(field.index)] = value;
        break;
    case FieldKind::Passcode:
        profile.Passcodes[field.index] = value;
        break;
    case FieldKind::Item:
        profile.ItemFlags[field.index] = value;
        break;
    }
}

std::optional<std::string_view> valueName(Field field, unsigned value)
{
    switch (field.kind) {
    case FieldKind::Rank:
        return rankName(value);
    case FieldKind::HighestMission:
        return missionName(value);
    case FieldKind::Medal:
        if (value < MedalWords.size())
            return MedalWords[value];
        return std::nullopt;
    case FieldKind::Passcode:
    case FieldKind::Item:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<unsigned> valueOfName(Field field, std::string_view name)
{
    switch (field.kind) {
    case FieldKind::Rank:
        return rankOfName(name);
    case FieldKind::Medal:
        return medalOfWord(name);
    case FieldKind::HighestMission:
    case FieldKind::Passcode:
    case FieldKind::Item:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> setFieldValue(PlayerProfile &profile, Field field, unsigned value)
{
    if (value > highestValue(field) && value != fieldValue(profile, field)) {
        const std::string n = std::to_string(value);
        switch (field.kind) {
        case FieldKind::Rank:
            return "rank " + n + " does not exist in the game (0 to " +
                   std::to_string(highestValue(field)) + ")";
        case FieldKind::HighestMission:
            return "mission " + n + " does not exist in the game (0 to " +
                   std::to_string(highestValue(field)) + ")";
        case FieldKind::Medal:
            return "a medal is none, bronze, silver or gold (0 to 3), not " + n;
        case FieldKind::Passcode:
            return "passcode " + two(field.index + 1u) + " is entered (1) or not (0), not " + n;
        case FieldKind::Item:
            return std::string(ItemNames[field.index]) + " is owned (1) or not (0), not " + n;
        }
    }
    putFieldValue(profile, field, std::uint8_t(value));
    return std::nullopt;
}

FieldLookup medalField(long long chapter, long long place)
{
    if (const auto mission = missionOfChapter(chapter, place))
        return {Field{FieldKind::Medal, std::uint8_t(*mission)}, {}};
    return {std::nullopt, "chapter " + std::to_string(chapter) + " mission " +
                              std::to_string(place) +
                              " does not exist in the game (chapter 1 to 4, mission 1 to 5)"};
}

FieldLookup passcodeField(long long number)
{
    if (number >= 1 && number <= static_cast<long long>(kPasscodeCount))
        return {Field{FieldKind::Passcode, std::uint8_t(number - 1)}, {}};
    return {std::nullopt, "passcode " + std::to_string(number) +
                              " does not exist in the game (1 to " +
                              std::to_string(kPasscodeCount) + ")"};
}

FieldLookup itemField(std::string_view name)
{
    std::optional<std::size_t> flag = itemOfName(name);
    unsigned number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (!flag && error == std::errc() && end == name.data() + name.size() && number < kItemCount)
        flag = number;
    if (flag)
        return {Field{FieldKind::Item, std::uint8_t(*flag)}, {}};
    return {std::nullopt, "item \"" + std::string(name) + "\" does not exist in the game (" +
                              joined(ItemKeys) + ")"};
}

bool samePilot(const PlayerProfile &a, const PlayerProfile &b)
{
    return pilotNameText(a) == pilotNameText(b);
}

std::vector<Field> changedFields(const PlayerProfile &a, const PlayerProfile &b)
{
    std::vector<Field> changed;
    for (const Field field : kFields) {
        if (fieldValue(a, field) != fieldValue(b, field))
            changed.push_back(field);
    }
    return changed;
}

PlayerProfile withFieldsOf(PlayerProfile onto, const PlayerProfile &from,
                           std::span<const Field> fields)
{
    for (const Field field : fields)
        putFieldValue(onto, field, fieldValue(from, field));
    return onto;
}

std::string rankText(unsigned rank)
{
    const auto name = rankName(rank);
    return name ? std::string(*name) + " (" + std::to_string(rank) + ")"
                : "unknown rank (" + std::to_string(rank) + ")";
}

std::string missionText(unsigned mission)
{
    const auto name = missionName(mission);
    if (!name)
        return "unknown mission (" + std::to_string(mission) + ")";
    return "chapter " + std::to_string(chapterOfMission(mission)) + ", mission " +
           std::to_string(placeInChapter(mission)) + ": " + std::string(*name) + " (" +
           std::to_string(mission) + ")";
}

std::string passcodeText(unsigned passcode)
{
    const auto parts = passcodeParts(passcode);
    std::string s = two(passcode + 1);
    if (parts && !parts->word.empty())
        s.append(" ").append(parts->word);
    if (parts && !parts->description.empty())
        s.append(" (").append(parts->description).append(")");
    return s;
}

std::string fieldName(Field field)
{
    const unsigned i = field.index;
    switch (field.kind) {
    case FieldKind::Rank:
        return "rank";
    case FieldKind::HighestMission:
        return "highest mission";
    case FieldKind::Medal:
        return "medal, chapter " + std::to_string(chapterOfMission(i)) + " mission " +
               std::to_string(placeInChapter(i)) + " (" + std::string(*missionName(i)) + ")";
    case FieldKind::Passcode:
        return "passcode " + passcodeText(i);
    case FieldKind::Item:
        return std::string(ItemNames[i]);
    }
    return {};
}

std::string valueText(Field field, unsigned value)
{
    switch (field.kind) {
    case FieldKind::Rank:
        return rankText(value);
    case FieldKind::HighestMission:
        return missionText(value);
    case FieldKind::Medal:
        return value < MedalWords.size() ? std::string(MedalWords[value]) : "?";
    case FieldKind::Passcode:
        return value ? "entered" : "not entered";
    case FieldKind::Item:
        return value ? "owned" : "not owned";
    }
    return {};
}

std::string briefFieldName(Field field)
{
    switch (field.kind) {
    case FieldKind::Medal:
        return "Chapter " + std::to_string(chapterOfMission(field.index)) + " Mission " +
               std::to_string(placeInChapter(field.index)) + " medal";
    case FieldKind::Passcode:
        return "passcode " + two(field.index + 1u);
    case FieldKind::Rank:
    case FieldKind::HighestMission:
    case FieldKind::Item:
        break;
    }
    return fieldName(field);
}

std::string briefValueText(Field field, unsigned value)
{
    std::optional<std::string_view> name;
    if (field.kind == FieldKind::Rank)
        name = rankName(value);
    else if (field.kind == FieldKind::HighestMission)
        name = missionName(value);
    return name ? std::string(*name) : valueText(field, value);
}

std::string changeText(Field field, const PlayerProfile &from, const PlayerProfile &to)
{
    const unsigned was = fieldValue(from, field), now = fieldValue(to, field);
    if (field.kind == FieldKind::Passcode || field.kind == FieldKind::Item)
        return fieldName(field) + ": " + valueText(field, now);
    return fieldName(field) + ": " + valueText(field, was) + " -> " + valueText(field, now);
}

} // namespace veltrix
