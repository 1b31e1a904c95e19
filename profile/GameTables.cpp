// The game's tables of ranks, missions, medals, items and passcode hints, and the look-ups in
// both directions between their values and names.

#include "profile/GameTables.h"

#include <algorithm>

namespace veltrix {

// Holds the fixed name tables and turns numbers and grid cells into names, and typed names back
// into numbers. Text look-ups share one linear search that ignores the case of A to Z; number and
// cell look-ups check their range and then index directly. Input without an entry gives an empty
// optional. A position in a table stands for a value or a cell, so reordering entries changes what
// the look-ups return. The returned views point at string literals and stay valid for the whole
// run.
const std::array<std::string_view, 16> RankNames = {
    "Trainee",     "Cadet",         "Ensign",        "Officer",
    "Lieutenant",  "Flight Leader", "Captain",       "Squad Leader",
    "Gold Leader", "Major",         "Commander",     "Colonel",
    "General",     "Line Admiral",  "Fleet Admiral", "Supreme Allied Commander",
};

const std::array<std::string_view, 20> MissionNames = {
    "Ambush at Mos Eisley", // column 0
    "The Jade Moon",
    "Battle above Taloraan",
    "The Battle of Calamari",
    "Rendezvous on Barkhesh", // column 1
    "Imperial Construction Yards",
    "Escape from Fest",
    "Beggar's Canyon",
    "The Search for the Nonnah", // column 2
    "Assault on Kyle II",
    "Blockade on Chandrila",
    "The Death Star Trench Run",
    "Defection at Corellia", // column 3
    "Rescue on Kessel",
    "Raid on Sullust",
    "Battle of Hoth",
    "Liberation of Gerard V", // column 4
    "Prisons of Kessel",
    "Moff Seerdon's Revenge",
    "There is Nothing Here...",
};

// An entry sits one below its printed number, so "27" is index 26. passcodeParts cuts these
// strings by position, so each must begin with two digits, a space and the bullet.
const std::array<std::string_view, 35> PasscodeHints = {
    "01 • BRAMTEL • All regular missions",
    "02 • VOSKIN Black Buick",
    "03 • HELMQUARTZ • Millennium Falcon",
    "04 • FENDRAPLOW • TIE-Interceptor",
    "05 •",
    "06 • TULMOSK • Team snap in Showroom",
    "07 • PRIVANTE • High vulnerability",
    "08 •",
    "09 • ZEKOLMU •",
    "10 • RUSTVEN •",
    "11 •",
    "12 • MONTAVE •",
    "13 • QUOBRIX •",
    "14 •",
    "15 • KORVENDISH •",
    "16 • PALUDOR • Imperial AT-ST",
    "17 • WYNTRAB •",
    "18 •",
    "19 •",
    "20 • LOSTVAR • Sound themes in HighScores",
    "21 • HARBINOX • Cutscenes in HighScores",
    "22 •",
    "23 • GRENDOLI • Unlimited lives",
    "24 •",
    "25 • MAVERSUN • All powerups",
    "26 • TOLVARINEX •",
    "27 • Secret mission 1",
    "28 • Secret mission 2",
    "29 • BRISKATOLE • Secret mission 3",
    "30 •",
    "31 • NEPTAVORIL •",
    "32 • Tough turns",
    "33 •",
    "34 • SALVONE • Acceleration feedback",
    "35 • CAVELIMBOR • Velocity feedback",
};

const std::array<std::string_view, 13> ItemNames = {
    "Advanced Lasers",         "Advanced Missiles",
    "Seeker Missiles",         "Advanced Proton Torpedoes",
    "Seeker Proton Torpedoes", "Seeker Cluster Missiles",
    "Advanced Bombs",          "Advanced Shield",
    "Millennium Falcon",       "TIE-Interceptor",
    "Bronze Plated Insignia",  "Silver Plated Insignia",
    "Gold Plated Insignia",
};

// Runs parallel to ItemNames: index 8 is "falcon" here and "Millennium Falcon" there. itemOfName
// relies on this, as it returns a position from either table.
const std::array<std::string_view, 13> ItemKeys = {
    "lasers",           "missiles",        "seeker-missiles", "torpedoes", "seeker-torpedoes",
    "cluster-missiles", "bombs",           "shield",          "falcon",    "tie",
    "bronze-insignia",  "silver-insignia", "gold-insignia",
};

const std::array<std::string_view, 4> MedalWords = {"none", "bronze", "silver", "gold"};

namespace {

bool sameLetters(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded, so other bytes must match exactly and the locale plays no
    // part.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal gets no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

template<std::size_t N>
std::optional<std::size_t> find(const std::array<std::string_view, N> &table, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (sameLetters(table[i], text))
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<unsigned> rankOfName(std::string_view name)
{
    const auto rank = find(RankNames, name);
    return rank ? std::optional<unsigned>(unsigned(*rank)) : std::nullopt;
}

std::optional<unsigned> medalOfWord(std::string_view word)
{
    const auto level = find(MedalWords, word);
    return level ? std::optional<unsigned>(unsigned(*level)) : std::nullopt;
}

std::optional<std::size_t> itemOfName(std::string_view name)
{
    if (const auto byKey = find(ItemKeys, name))
        return byKey;
    return find(ItemNames, name);
}

std::optional<std::string_view> rankName(unsigned rank)
{
    if (rank >= RankNames.size())
        return std::nullopt;
    return RankNames[rank];
}

std::optional<std::string_view> missionName(unsigned mission)
{
    if (mission >= MissionNames.size())
        return std::nullopt;
    // Turns the chapter-by-chapter number into the table's column-by-column position: mission 7
    // gives (7 % 5) * 4 + 7 / 5 = 9, "Assault on Kyle II". Number 19 passes the check and gives
    // the filler text.
    return MissionNames[(mission % 5) * 4 + mission / 5];
}

std::optional<std::string_view> missionNameOfCell(int column, int row)
{
    // Negative values are refused before the cast below, which would turn them into huge indexes.
    if (column < 0 || column >= 5 || row < 0 || row >= 4)
        return std::nullopt;
    return MissionNames[static_cast<std::size_t>(column * 4 + row)];
}

std::optional<std::string_view> passcodeHintOfCell(int column, int row)
{
    if (column < 0 || column >= 7 || row < 0 || row >= 5)
        return std::nullopt;
    // Row by row, unlike the missions: column 2, row 4 gives 4 * 7 + 2 = 30, the hint numbered 31.
    return PasscodeHints[static_cast<std::size_t>(row * 7 + column)];
}

std::optional<PasscodeParts> passcodeParts(unsigned passcode)
{
    if (passcode >= PasscodeHints.size())
        return std::nullopt;
    constexpr std::string_view bullet = "•";
    constexpr std::string_view separator = " • ";
    std::string_view rest = PasscodeHints[passcode];
    // Sizes count bytes, and the bullet takes three in UTF-8, so six bytes go.
    rest.remove_prefix(3 + bullet.size()); // "NN •"
    if (rest.starts_with(' '))
        rest.remove_prefix(1);
    PasscodeParts parts;
    if (rest.empty())
        return parts;
    // The word is the leading run of capital letters, when there is one.
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= 'A' && rest[n] <= 'Z')
        ++n;
    // One capital is not enough, and the run must stop at a space or the end: "Secret mission 1"
    // gives n = 1 and is all description, while "VOSKIN Black Buick" gives n = 6 and has a word.
    const bool hasWord = n >= 2 && (n == rest.size() || rest[n] == ' ');
    if (!hasWord) {
        parts.description = rest;
        return parts;
    }
    parts.word = rest.substr(0, n);
    rest.remove_prefix(n);
    // The patterns with a bullet are tried first, since the plain space test would match them too
    // and leave the bullet in the description.
    if (rest.starts_with(separator))
        rest.remove_prefix(separator.size());
    else if (rest == " •")
        rest = {};
    else if (rest.starts_with(' '))
        rest.remove_prefix(1);
    parts.description = rest;
    return parts;
}

} // namespace veltrix
