#pragma once

// How the command line and the JSON name the kinds of field of the core (ProfileFields.h): the
// options of set, their help, and the keys of a profile's JSON. Plain C++, for the program
// without Qt too.

#include "profile/ProfileFields.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace cli {

// A kind of one field (rank, highest mission) is a number with, where the game has one, a name;
// a kind of many fields (a medal per mission, the passcodes, the items) has `allOption` to set
// every one of them.
struct FieldKindNames
{
    veltrix::FieldKind kind = veltrix::FieldKind::Rank;
    std::string_view option; // --rank, --medal; also the word of a kind of one field in show
    std::string_view syntax; // what the option takes: "N|NAME", "C.M=LEVEL"
    std::string_view help;
    std::string_view allOption = {}; // --all-medals; empty for a kind of one field
    std::string_view allSyntax = {};
    std::string_view allHelp = {};
    std::string_view jsonKey; // "rank", "highestMission", "medals"
    // For a kind of one field: a value given as text that is neither a number nor a name of the
    // game, after the quoted text; %1 stands for highestValue().
    std::string_view notAValue = {};
};

inline constexpr std::array<FieldKindNames, veltrix::kFieldKinds.size()> kFieldKindNames = {{
    {.kind = veltrix::FieldKind::Rank,
     .option = "rank",
     .syntax = "N|NAME",
     .help = "Rank, 0 to 15, or its name.",
     .jsonKey = "rank",
     .notAValue = "is neither a number nor a rank of the game (0 to %1, or a rank's name such as "
                  "\"Gold Leader\")"},
    {.kind = veltrix::FieldKind::HighestMission,
     .option = "mission",
     .syntax = "N|C.M",
     .help = "Highest mission reached: 0 to 18 counted from 0, or CHAPTER.MISSION counted from 1.",
     .jsonKey = "highestMission",
     .notAValue = "does not exist in the game (0 to %1 counted from 0, or CHAPTER.MISSION counted "
                  "from 1, 1.1 to 4.4)"},
    {.kind = veltrix::FieldKind::Medal,
     .option = "medal",
     .syntax = "C.M=LEVEL",
     .help = "One medal, CHAPTER.MISSION counted from 1: none, bronze, silver or gold "
             "(repeatable).",
     .allOption = "all-medals",
     .allSyntax = "LEVEL",
     .allHelp = "The same medal for every mission.",
     .jsonKey = "medals"},
    {.kind = veltrix::FieldKind::Passcode,
     .option = "passcode",
     .syntax = "N=on|off",
     .help = "One passcode, 1 to 35 (repeatable).",
     .allOption = "all-passcodes",
     .allSyntax = "on|off",
     .allHelp = "Every passcode entered or not.",
     .jsonKey = "passcodes"},
    {.kind = veltrix::FieldKind::Item,
     .option = "item",
     .syntax = "NAME=on|off",
     .help = "One item by key, name or number (repeatable).",
     .allOption = "all-items",
     .allSyntax = "on|off",
     .allHelp = "Every bonus item and insignia.",
     .jsonKey = "items"},
}};

// The names follow the core's kinds one for one: show and the JSON list them in this order.
static_assert([] {
    for (std::size_t i = 0; i < kFieldKindNames.size(); ++i) {
        if (kFieldKindNames[i].kind != veltrix::kFieldKinds[i])
            return false;
    }
    return true;
}());

[[nodiscard]] constexpr const FieldKindNames &namesOf(veltrix::FieldKind kind)
{
    for (const FieldKindNames &names : kFieldKindNames) {
        if (names.kind == kind)
            return names;
    }
    return kFieldKindNames.front();
}

} // namespace cli
