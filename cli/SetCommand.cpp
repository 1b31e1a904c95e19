// veltrix-cli set: changes a profile as the editor's Save and Save As do.

#include "cli/Commands.h"
#include "cli/FieldKindNames.h"
#include "cli/LocalText.h"
#include "cli/ProfileInput.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileWords.h"
#include "cli/TerminalText.h"
#include "library/ProfilePaths.h"
#include "library/Saving.h"
#include "profile/GameTables.h"
#include "profile/ProfileFields.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// What the command's help says above its options.
const QString kDescription =
    u"Changes a profile. Without --output it saves as the editor's Save does (a .prv "
    u"backup, then the write); with --output, as Save As does (a copy, then the write). "
    u"Options are applied in the order listed here."_s;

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

// Sets one field through the game's check; a refusal is a wrong command line, said with the
// option as it was given.
// The fields that the command line names, each set to its value whatever the file holds.
struct Asked
{
    veltrix::PlayerProfile &profile;
    std::vector<veltrix::Field> fields;
};

void setField(Asked &asked, veltrix::Field field, unsigned value, const QString &option)
{
    if (auto e = veltrix::setFieldValue(asked.profile, field, value))
        throw Failure(option + u": "_s + QString::fromStdString(*e), kWrongUsage);
    asked.fields.push_back(field);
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

// A value of a kind of many as an option gives it: a medal's word, on or off.
unsigned valueOfWord(veltrix::FieldKind kind, const QString &word, const QString &option)
{
    if (kind != veltrix::FieldKind::Medal)
        return onOff(word, option);
    const auto level = veltrix::valueOfName(veltrix::fieldsOf(kind).front(), word.toStdString());
    if (!level)
        throw Failure(u"a medal is none, bronze, silver or gold, not \"%1\""_s.arg(word),
                      kWrongUsage);
    return *level;
}

// The field that an assignment of a kind of many names before its "=": a medal's
// CHAPTER.MISSION, a passcode's number, an item. Text that cannot name one is refused here;
// one the game does not have is said by the lookup, once the value is known to be right.
veltrix::FieldLookup fieldNamed(veltrix::FieldKind kind, const QString &name)
{
    switch (kind) {
    case veltrix::FieldKind::Medal: {
        const auto mission = missionFromChapter(name);
        if (!mission)
            throw Failure(u"--medal wants CHAPTER.MISSION with chapter 1 to 4 and mission 1 "
                          u"to 5, not \"%1\""_s.arg(name),
                          kWrongUsage);
        return {veltrix::fieldsOf(kind)[*mission], {}};
    }
    case veltrix::FieldKind::Passcode: {
        bool ok = false;
        const qlonglong n = name.toLongLong(&ok);
        if (!ok)
            throw Failure(u"passcode \"%1\" is not a number (1 to %2)"_s.arg(name).arg(
                              veltrix::fieldsOf(kind).size()),
                          kWrongUsage);
        return veltrix::passcodeField(n);
    }
    case veltrix::FieldKind::Item:
        return veltrix::itemField(name.toStdString());
    case veltrix::FieldKind::Rank:
    case veltrix::FieldKind::HighestMission:
        break;
    }
    return {veltrix::fieldsOf(kind).front(), {}};
}

// The options of one kind: a kind of one field takes its value by number or name; a kind of
// many takes one value for all, then one field at a time.
void applyKind(const QCommandLineParser &parser, const FieldKindNames &kind, Asked &p)
{
    const QString option = text(kind.option);
    const std::span<const veltrix::Field> fields = veltrix::fieldsOf(kind.kind);
    if (kind.allOption.empty()) {
        if (!parser.isSet(option))
            return;
        const QString v = parser.value(option);
        const auto value = valueFromText(fields.front(), v);
        if (!value)
            throw Failure(u"%1 \"%2\" "_s.arg(option, v) +
                              text(kind.notAValue).arg(veltrix::highestValue(fields.front())),
                          kWrongUsage);
        setField(p, fields.front(), *value, given(option, v));
        return;
    }
    const QString all = text(kind.allOption);
    if (parser.isSet(all)) {
        const QString v = parser.value(all);
        const unsigned value = valueOfWord(kind.kind, v, u"--"_s + all);
        for (const veltrix::Field field : fields)
            setField(p, field, value, given(all, v));
    }
    for (const QString &assignment : parser.values(option)) {
        const auto [name, word] = splitAssignment(assignment, option);
        const veltrix::FieldLookup lookup = fieldNamed(kind.kind, name);
        const unsigned value = valueOfWord(kind.kind, word, u"--"_s + option);
        setField(p, found(lookup), value, given(option, assignment));
    }
}

void applyOptions(const QCommandLineParser &parser, Asked &p)
{
    if (parser.isSet(u"from-json"_s)) {
        const QString source = parser.value(u"from-json"_s);
        if (auto e = applyJson(profileJson(source), p.profile, &p.fields))
            throw Failure(shownName(source) + u": "_s + *e, kWrongUsage);
    }
    for (const FieldKindNames &kind : kFieldKindNames)
        applyKind(parser, kind, p);
}

// The options that set fields, in the order in which they are applied.
QList<QCommandLineOption> fieldOptions()
{
    QList<QCommandLineOption> options;
    for (const FieldKindNames &kind : kFieldKindNames) {
        if (!kind.allOption.empty())
            options.append({text(kind.allOption), text(kind.allHelp), text(kind.allSyntax)});
        options.append({text(kind.option), text(kind.help), text(kind.syntax)});
    }
    return options;
}

// The names set takes, for its help: the game's ranks, items and medals, and the two ways
// missions are counted.
QString setNames()
{
    using veltrix::FieldKind;
    const veltrix::Field rank = veltrix::fieldsOf(FieldKind::Rank).front();
    QString text = u"\nRanks (--rank takes the number or the name):\n"_s;
    for (unsigned i = 0; i <= veltrix::highestValue(rank); ++i)
        text += u"  %1  %2\n"_s.arg(i, 2).arg(cli::text(*veltrix::valueName(rank, i)));
    text += u"\nItems (--item takes the key, the name or the number):\n"_s;
    for (const veltrix::Field item : veltrix::fieldsOf(FieldKind::Item))
        text += u"  %1  %2  %3\n"_s.arg(item.index, 2)
                    .arg(cli::text(veltrix::ItemKeys[item.index]), -16)
                    .arg(cli::text(veltrix::fieldName(item)));
    const veltrix::Field medal = veltrix::fieldsOf(FieldKind::Medal).front();
    QStringList medals;
    for (unsigned level = 0; level <= veltrix::highestValue(medal); ++level)
        medals << cli::text(veltrix::valueText(medal, level));
    text += u"\nMedals (--medal, --all-medals): "_s + medals.join(u", "_s) + u'\n';
    text += u"\nMissions are counted two ways. --mission takes a number counted from 0 (0 is "
            u"chapter 1 mission 1, 18 is chapter 4 mission 4) or CHAPTER.MISSION counted "
            u"from 1 (1.1 to 4.4); --medal takes CHAPTER.MISSION counted from 1 (1.1 to 4.5, "
            u"4.5 being the award grid's last cell). Passcodes are numbered 1 to %1.\n"
            u"\nA set that changes nothing writes nothing and keeps the backup (with --output "
            u"the copy is still made). A file that "
            u"does not look like a player profile (control characters in its name, a rank or "
            u"mission far past the game's) is refused unless --force is given.\n"
            u"\nExit status: 0 saved, or nothing to change; 1 the file could not be read or "
            u"written, or does not look like a profile; 2 a wrong command line or a value "
            u"the game does not have (nothing is written); 3 saved, but no backup could be "
            u"made (see --no-backup).\n"_s.arg(veltrix::fieldsOf(FieldKind::Passcode).size());
    return text;
}

int runSet(const QCommandLineParser &parser, const CommandVoice &voice)
{
    const QString file = parser.positionalArguments().first();
    if (isStandardInput(file))
        throw Failure(u"set writes into a file, not standard input; "_s + seeHelp(voice),
                      kWrongUsage);
    const bool copy = parser.isSet(u"output"_s);
    if (copy && parser.isSet(u"no-backup"_s))
        throw Failure(u"--output makes no backup, so --no-backup does not go with it"_s,
                      kWrongUsage);

    const std::string path = toLocal(file);
    const veltrix::ProfileState loaded = readProfileState(file);
    const veltrix::PlayerProfile &before = loaded.profile;
    veltrix::PlayerProfile p = before;
    Asked asked{p, {}};
    applyOptions(parser, asked); // everything is checked before anything is written

    const QString doubt = doubtsWarning(file, before);
    if (!doubt.isEmpty() && !parser.isSet(u"force"_s))
        throw Failure(doubt + u"; nothing was written (--force writes all the same)"_s);
    if (!doubt.isEmpty())
        warn(voice, doubt);

    // The names the messages of the save may hold besides those given: the backup, and the
    // folders where temporary files are made.
    noteOutside(fromLocal(veltrix::backupPath(path)));
    noteOutside(fromLocal(veltrix::folderPart(path)));
    if (copy)
        noteOutside(fromLocal(veltrix::folderPart(toLocal(parser.value(u"output"_s)))));

    // The file is read again just before the write, under the profile's lock: what another
    // program (the game, or a second veltrix-cli) wrote since the reading above is kept, and
    // the fields these options name are set to their values, whatever the file holds by then.
    // A save that changes nothing writes nothing, and keeps the backup.
    const bool backup = !parser.isSet(u"no-backup"_s);
    veltrix::SaveRequest request;
    request.path = path;
    request.loaded = loaded;
    request.edited = p;
    request.fields = std::move(asked.fields);
    request.backup = backup ? veltrix::Backup::Make : veltrix::Backup::Skip;
    if (copy) {
        const QString target = parser.value(u"output"_s);
        (void)veltrix::saveEditsAs({.from = request, .target = toLocal(target)});
        say(u"saved %1\n"_s.arg(target));
        return 0;
    }
    const veltrix::SaveResult result = veltrix::saveEdits(request);
    if (result.status == veltrix::SaveStatus::OtherPilot ||
        result.status == veltrix::SaveStatus::StillChanging)
        throw Failure(fromLocal(result.message));
    if (!result.theirs.empty() || !result.overruled.empty()) {
        const auto fields = [](std::size_t n) {
            return u"%1 %2"_s.arg(n).arg(n == 1 ? u"field"_s : u"fields"_s);
        };
        warn(voice, u"%1 was changed by another program since it was read: its changes to %2 were "
                    u"kept, %3 it changed too set as asked"_s.arg(
                        file, fields(result.theirs.size()), fields(result.overruled.size())));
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
        warn(voice,
             u"no backup: %1; %2 was saved without one"_s.arg(fromLocal(result.copy.reason), file));
        return kSavedWithoutBackup;
    }
    say(u"saved %1 (backup %2)\n"_s.arg(file, fromLocal(result.copyTarget)));
    return 0;
}

} // namespace

Command setCommand()
{
    return Command(u"set"_s, u"set FILE [...]"_s,
                   u"change a profile (backup kept; --output writes a copy)"_s, kDescription,
                   runSet)
        .takes({{u"file"_s, u"The profile to change."_s, u"FILE"_s}}, 1, 1)
        .offers({{u"from-json"_s,
                  u"Take the fields of the profile's JSON in FILE, as show --json prints it "
                  u"(- for standard input)."_s,
                  u"FILE"_s}})
        .offers(fieldOptions())
        .offers({
            {u"output"_s, u"Write into a copy of FILE named OUT instead of FILE."_s, u"OUT"_s},
            {u"no-backup"_s,
             u"Save without making the .prv backup; an old backup stays as it is."_s},
            {u"force"_s, u"Write into a file that does not look like a player profile."_s},
        })
        .helpEndsWith(setNames());
}

} // namespace cli
