// veltrix-cli set: changes a profile as the editor's Save and Save As do.

#include "cli/Commands.h"
#include "cli/LocalText.h"
#include "cli/ProfileInput.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileWords.h"
#include "library/Saving.h"
#include "profile/GameTables.h"
#include "profile/ProfileFields.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

bool onOff(const QString &value, const QString &what)
{
    if (value.compare(u"on"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"off"_s, Qt::CaseInsensitive) == 0)
        return false;
    throw Failure(u"%1: say on or off, not \"%2\""_s.arg(what, value), kWrongUsage);
}

std::pair<QString, QString> splitAssignment(const QString &text, const QString &option)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        throw Failure(u"--%1 wants NAME=VALUE, not \"%2\""_s.arg(option, text), kWrongUsage);
    return {text.left(eq).trimmed(), text.mid(eq + 1).trimmed()};
}

unsigned medalLevel(const QString &word)
{
    const auto level = veltrix::medalOfWord(word.toStdString());
    if (!level)
        throw Failure(u"a medal is none, bronze, silver or gold, not \"%1\""_s.arg(word),
                      kWrongUsage);
    return *level;
}

// Sets one field through the game's check; a refusal is a wrong command line, said with the
// option as it was given.
void setField(veltrix::PlayerProfile &p, veltrix::Field field, unsigned value,
              const QString &option)
{
    if (auto e = veltrix::setFieldValue(p, field, value))
        throw Failure(option + u": "_s + QString::fromStdString(*e), kWrongUsage);
}

// Every field of one kind, to the same value.
void setAll(veltrix::PlayerProfile &p, veltrix::FieldKind kind, unsigned value,
            const QString &option)
{
    for (const veltrix::Field field : veltrix::editableFields()) {
        if (field.kind == kind)
            setField(p, field, value, option);
    }
}

QString given(const QString &option, const QString &value)
{
    return u"--%1 %2"_s.arg(option, value);
}

// What a field lookup found; what exists in the game when it found nothing.
veltrix::Field found(const veltrix::FieldLookup &lookup)
{
    if (!lookup.field)
        throw Failure(QString::fromStdString(lookup.error), kWrongUsage);
    return *lookup.field;
}

void applyOptions(const QCommandLineParser &parser, veltrix::PlayerProfile &p)
{
    using veltrix::FieldKind;
    if (parser.isSet(u"from-json"_s)) {
        const QString source = parser.value(u"from-json"_s);
        if (auto e = applyJson(profileJson(source), p))
            throw Failure(shownName(source) + u": "_s + *e, kWrongUsage);
    }
    if (parser.isSet(u"rank"_s)) {
        const QString v = parser.value(u"rank"_s);
        const auto rank = rankFromText(v);
        if (!rank)
            throw Failure(u"rank \"%1\" is neither a number nor a rank of the game (0 to %2, or "
                          u"a rank's name such as \"Gold Leader\")"_s.arg(v)
                              .arg(veltrix::kRankCount - 1),
                          kWrongUsage);
        setField(p, {FieldKind::Rank, 0}, *rank, given(u"rank"_s, v));
    }
    if (parser.isSet(u"mission"_s)) {
        const QString v = parser.value(u"mission"_s);
        const auto m = missionFromText(v);
        if (!m)
            throw Failure(u"mission \"%1\" does not exist in the game (0 to %2 counted from 0, "
                          u"or CHAPTER.MISSION counted from 1, 1.1 to 4.4)"_s.arg(v)
                              .arg(veltrix::kHighestSteppedMission),
                          kWrongUsage);
        setField(p, {FieldKind::HighestMission, 0}, *m, given(u"mission"_s, v));
    }
    if (parser.isSet(u"all-medals"_s))
        setAll(p, FieldKind::Medal, medalLevel(parser.value(u"all-medals"_s)),
               given(u"all-medals"_s, parser.value(u"all-medals"_s)));
    for (const QString &assignment : parser.values(u"medal"_s)) {
        const auto [where, level] = splitAssignment(assignment, u"medal"_s);
        const auto mission = missionFromChapter(where);
        if (!mission)
            throw Failure(u"--medal wants CHAPTER.MISSION with chapter 1 to 4 and mission 1 "
                          u"to 5, not \"%1\""_s.arg(where),
                          kWrongUsage);
        setField(p, {FieldKind::Medal, std::uint8_t(*mission)}, medalLevel(level),
                 given(u"medal"_s, assignment));
    }
    if (parser.isSet(u"all-passcodes"_s))
        setAll(p, FieldKind::Passcode,
               onOff(parser.value(u"all-passcodes"_s), u"--all-passcodes"_s),
               given(u"all-passcodes"_s, parser.value(u"all-passcodes"_s)));
    for (const QString &assignment : parser.values(u"passcode"_s)) {
        const auto [number, value] = splitAssignment(assignment, u"passcode"_s);
        bool ok = false;
        const qlonglong n = number.toLongLong(&ok);
        if (!ok)
            throw Failure(u"passcode \"%1\" is not a number (1 to %2)"_s.arg(number).arg(
                              veltrix::kPasscodeCount),
                          kWrongUsage);
        setField(p, found(veltrix::passcodeField(n)), onOff(value, u"--passcode"_s),
                 given(u"passcode"_s, assignment));
    }
    if (parser.isSet(u"all-items"_s))
        setAll(p, FieldKind::Item, onOff(parser.value(u"all-items"_s), u"--all-items"_s),
               given(u"all-items"_s, parser.value(u"all-items"_s)));
    for (const QString &assignment : parser.values(u"item"_s)) {
        const auto [name, value] = splitAssignment(assignment, u"item"_s);
        setField(p, found(veltrix::itemField(name.toStdString())), onOff(value, u"--item"_s),
                 given(u"item"_s, assignment));
    }
}

// The names set takes, for its help: the game's ranks, items and medals, and the two ways
// missions are counted.
QString setNames()
{
    QString text = u"\nRanks (--rank takes the number or the name):\n"_s;
    for (unsigned i = 0; i < veltrix::kRankCount; ++i)
        text += u"  %1  %2\n"_s.arg(i, 2).arg(QString::fromUtf8(
            veltrix::RankNames[i].data(), qsizetype(veltrix::RankNames[i].size())));
    text += u"\nItems (--item takes the key, the name or the number):\n"_s;
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        text += u"  %1  %2  %3\n"_s.arg(i, 2)
                    .arg(QString::fromUtf8(veltrix::ItemKeys[i].data(),
                                           qsizetype(veltrix::ItemKeys[i].size())),
                         -16)
                    .arg(QString::fromUtf8(veltrix::ItemNames[i].data(),
                                           qsizetype(veltrix::ItemNames[i].size())));
    text += u"\nMedals (--medal, --all-medals): none, bronze, silver, gold\n"_s;
    text += u"\nMissions are counted two ways. --mission takes a number counted from 0 (0 is "
            u"chapter 1 mission 1, 18 is chapter 4 mission 4) or CHAPTER.MISSION counted "
            u"from 1 (1.1 to 4.4); --medal takes CHAPTER.MISSION counted from 1 (1.1 to 4.5, "
            u"4.5 being the award grid's last cell). Passcodes are numbered 1 to 35.\n"
            u"\nA set that changes nothing writes nothing and keeps the backup (with --output "
            u"the copy is still made). A file that "
            u"does not look like a player profile (control characters in its name, a rank or "
            u"mission far past the game's) is refused unless --force is given.\n"
            u"\nExit status: 0 saved, or nothing to change; 1 the file could not be read or "
            u"written, or does not look like a profile; 2 a wrong command line or a value "
            u"the game does not have (nothing is written); 3 saved, but no backup could be "
            u"made (see --no-backup).\n"_s;
    return text;
}

int runSet(const QCommandLineParser &parser)
{
    const QString file = parser.positionalArguments().first();
    if (isStandardInput(file))
        throw Failure(u"set writes into a file, not standard input; "_s + seeHelp(), kWrongUsage);
    const bool copy = parser.isSet(u"output"_s);
    if (copy && parser.isSet(u"no-backup"_s))
        throw Failure(u"--output makes no backup, so --no-backup does not go with it"_s,
                      kWrongUsage);

    const veltrix::PlayerProfile before = readProfile(file);
    veltrix::PlayerProfile p = before;
    applyOptions(parser, p); // everything is checked before anything is written

    const QString doubt = notAProfile(file, before);
    if (!doubt.isEmpty() && !parser.isSet(u"force"_s))
        throw Failure(doubt + u"; nothing was written (--force writes all the same)"_s);
    if (!doubt.isEmpty())
        warn(doubt);

    // Saving an unchanged profile would replace its backup with a second copy of it.
    if (p == before && !copy) {
        say(u"%1: nothing to change\n"_s.arg(file));
        return 0;
    }
    const std::string path = toLocal(file);
    if (copy) {
        const QString target = parser.value(u"output"_s);
        (void)veltrix::saveProfileAs(path, toLocal(target), before, p);
        say(u"saved %1\n"_s.arg(target));
        return 0;
    }
    // The file is read again just before the write, under the profile's lock: what another
    // program (the game, or a second veltrix-cli) wrote since the reading above is kept, and
    // only the fields these options changed are written.
    const bool backup = !parser.isSet(u"no-backup"_s);
    const veltrix::SaveResult result = veltrix::saveProfile(
        path, before, p, backup ? veltrix::Backup::Make : veltrix::Backup::Skip);
    if (!result.theirs.empty() || !result.overruled.empty()) {
        const auto fields = [](std::size_t n) {
            return u"%1 %2"_s.arg(n).arg(n == 1 ? u"field"_s : u"fields"_s);
        };
        warn(u"%1 was changed by another program since it was read: its changes to %2 were "
             u"kept, %3 it changed too set as asked"_s.arg(file, fields(result.theirs.size()),
                                                           fields(result.overruled.size())));
    }
    if (!result.written) {
        say(u"%1: nothing to change\n"_s.arg(file));
        return 0;
    }
    if (!backup) {
        say(u"saved %1 (no backup made, as asked)\n"_s.arg(file));
        return 0;
    }
    if (!result.copy) {
        say(u"saved %1\n"_s.arg(file));
        warn(u"no backup: %1; %2 was saved without one"_s.arg(fromLocal(result.copy.reason), file));
        return kSavedWithoutBackup;
    }
    say(u"saved %1 (backup %2)\n"_s.arg(file, fromLocal(result.copyTarget)));
    return 0;
}

} // namespace

Command setCommand()
{
    return {
        .name = u"set"_s,
        .synopsis = u"set FILE [...]"_s,
        .summary = u"change a profile (backup kept; --output writes a copy)"_s,
        .description =
            u"Changes a profile. Without --output it saves as the editor's Save does (a .prv "
            u"backup, then the write); with --output, as Save As does (a copy, then the write). "
            u"Options are applied in the order listed here."_s,
        .positionals = {{u"file"_s, u"The profile to change."_s, u"FILE"_s}},
        .options =
            {
                {u"from-json"_s,
                 u"Take the fields of a profile's JSON, as show --json prints it (- for standard "
                 u"input)."_s,
                 u"JSON"_s},
                {u"rank"_s, u"Rank, 0 to 15, or its name."_s, u"N|NAME"_s},
                {u"mission"_s,
                 u"Highest mission reached: 0 to 18 counted from 0, or CHAPTER.MISSION counted "
                 u"from "
                 u"1."_s,
                 u"N|C.M"_s},
                {u"all-medals"_s, u"The same medal for every mission."_s, u"LEVEL"_s},
                {u"medal"_s,
                 u"One medal, CHAPTER.MISSION counted from 1: none, bronze, silver or gold "
                 u"(repeatable)."_s,
                 u"C.M=LEVEL"_s},
                {u"all-passcodes"_s, u"Every passcode entered or not."_s, u"on|off"_s},
                {u"passcode"_s, u"One passcode, 1 to 35 (repeatable)."_s, u"N=on|off"_s},
                {u"all-items"_s, u"Every bonus item and insignia."_s, u"on|off"_s},
                {u"item"_s, u"One item by key, name or number (repeatable)."_s, u"NAME=on|off"_s},
                {u"output"_s, u"Write into a copy of FILE named OUT instead of FILE."_s, u"OUT"_s},
                {u"no-backup"_s,
                 u"Save without making the .prv backup; an old backup stays as it is."_s},
                {u"force"_s, u"Write into a file that does not look like a player profile."_s},
            },
        .minPositional = 1,
        .maxPositional = 1,
        .moreHelp = setNames(),
        .run = runSet,
    };
}

} // namespace cli
