// veltrix-cli: the editor's companion for the command line. It works on the same core as the
// window: the same reader and writer, the same backup rule, the same profile folder.
//
// Exit status: 0 done; 1 a file could not be read or written, or is not a profile; 2 a wrong
// command line or a value the game does not have; 3 set saved without the backup it should
// have made. diff: 0 the same, 1 different, 2 trouble.

#include "cli/DemoPilots.h"
#include "cli/LocalText.h"
#include "cli/ProfileJson.h"
#include "library/ProfileFolder.h"
#include "library/Saving.h"
#include "platform/PathText.h"
#include "profile/GameTables.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;
constexpr int kSavedWithoutBackup = 3;
constexpr int kDiffDifferent = 1;
constexpr int kDiffTrouble = 2;

// The most JSON --from-json reads: a profile's JSON is about 8 KB.
constexpr std::size_t kMaxJsonSize = 16u << 20;

// Every failure ends here: one line on standard error and a non-zero exit status.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message, int status = kFailed)
        : std::runtime_error(cli::toLocal(message)), m_message(message), m_status(status)
    {}
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] int status() const { return m_status; }

private:
    QString m_message; // keeps the bytes of file names that are not UTF-8
    int m_status;
};

// --help was given and has been printed.
struct HelpShown
{
};

// The running command's name, for its messages ("veltrix-cli show: ...").
QString g_command;

void say(const QString &text)
{
    cli::print(stdout, text);
}

void warn(const QString &message)
{
    std::fflush(stdout); // what was shown comes before what is said about it
    cli::print(stderr, u"veltrix-cli %1: %2\n"_s.arg(g_command, message));
}

QString messageOf(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&e))
        return failure->message();
    return cli::fromLocal(e.what()); // the core's messages hold paths as we gave them
}

QString seeHelp()
{
    return u"see 'veltrix-cli %1 --help'"_s.arg(g_command);
}

// Long lines of help broken at spaces, as a terminal of 80 columns shows them best.
QString wrapped(const QString &text)
{
    constexpr qsizetype kWidth = 79;
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        while (line.size() > kWidth) {
            qsizetype cut = line.lastIndexOf(u' ', kWidth);
            if (cut <= 0)
                break;
            lines << line.left(cut);
            line = line.mid(cut + 1);
        }
        lines << line;
    }
    return lines.join(u'\n');
}

// Qt's usage line names the program as it was started; ours names the command too, as
// "git commit -h" does, so that the help is the same wherever the program lies.
QString helpText(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    const qsizetype programEnd =
        QLatin1StringView("Usage: ").size() + QCoreApplication::arguments().constFirst().size();
    return u"Usage: veltrix-cli "_s + g_command + wrapped(text.mid(programEnd));
}

// Parses `arguments` (the command's own, its name first); prints the help for --help.
// `moreHelp` follows the options in the help.
void parse(QCommandLineParser &parser, const QStringList &arguments, int minPositional,
           int maxPositional, const QString &moreHelp = {})
{
    // Our own --help: Qt's also offers --help-all, for options a command-line tool has not.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Shows this help and exits."_s);
    parser.addOption(help);
    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        if (error.endsWith(u'.'))
            error.chop(1);
        if (!error.isEmpty())
            error[0] = error[0].toLower();
        throw Failure(error + u"; "_s + seeHelp(), kWrongUsage);
    }
    if (parser.isSet(help)) {
        say(helpText(parser) + wrapped(moreHelp));
        throw HelpShown{};
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < minPositional || (maxPositional >= 0 && n > maxPositional))
        throw Failure(u"wrong number of arguments; "_s + seeHelp(), kWrongUsage);
}

bool isStandardInput(const QString &argument)
{
    return argument == u"-"_s;
}

// How messages name an argument: standard input in words, a file by its absolute path.
QString shownName(const QString &argument)
{
    return isStandardInput(argument) ? u"standard input"_s : cli::absolutePath(argument);
}

QString systemError(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

veltrix::PlayerProfile readStandardInput()
{
    cli::useBinaryStandardInput();
    std::array<std::uint8_t, veltrix::layout::kMinimumSize> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, stdin);
        if (n == 0)
            break;
        got += n;
    }
    if (std::ferror(stdin))
        throw Failure(u"cannot read standard input: %1"_s.arg(systemError(errno)));
    if (got < bytes.size())
        throw Failure(u"standard input is not a player profile: it has %1 %2, a profile has at "
                      u"least %3"_s.arg(got)
                          .arg(got == 1 ? u"byte"_s : u"bytes"_s)
                          .arg(bytes.size()));
    veltrix::PlayerProfile p;
    veltrix::decodeProfile(bytes, p);
    return p;
}

// A profile from a file, or from standard input for "-".
veltrix::PlayerProfile read(const QString &argument)
{
    if (isStandardInput(argument))
        return readStandardInput();
    veltrix::PlayerProfile p;
    veltrix::ReadProfile(cli::toLocal(argument), p);
    return p;
}

QString notAProfile(const QString &argument, const veltrix::PlayerProfile &p)
{
    const QStringList doubts = cli::doubts(p);
    if (doubts.isEmpty())
        return {};
    return u"%1 does not look like a player profile: %2"_s.arg(shownName(argument),
                                                               doubts.join(u"; "_s));
}

// Where locate looks, for its help, and what to do when it finds no profile.
#ifdef _WIN32
const QString kWhereTheKeyIsLooked =
    u"The game's registry entry is read from the Windows registry, where its installer "
    u"wrote it. When the game lies in Program Files or Windows, the player's VirtualStore copy "
    u"of its profile folder (in LOCALAPPDATA) is used where it holds profiles: Windows "
    u"redirects the game's writes there."_s;
const QString kNextStep = u"Is the game installed? Its installer writes the registry entry.\n"
                          u"Or name the profiles themselves:\n"
                          u"  veltrix-cli show C:\\path\\to\\Player_01.sav\n"
                          u"  veltrix C:\\path\\to\\Player_01.sav C:\\path\\to\\Player_02.sav\n"_s;
#else
const QString kWhereTheKeyIsLooked =
    u"The game's registry entry is looked up in the Wine prefix that WINEPREFIX names (else "
    u"~/.wine), then in Steam's Proton prefixes (steamapps/compatdata/<appid>/pfx of each "
    u"Steam library)."_s;
const QString kNextStep =
    u"To look in the game's own Wine prefix, name it:\n"
    u"  WINEPREFIX=/path/to/prefix veltrix-cli locate\n"
    u"Proton keeps a game's prefix in steamapps/compatdata/<appid>/pfx of the Steam library "
    u"the game is installed in.\n"
    u"Or name the profiles themselves:\n"
    u"  veltrix-cli show /path/to/Player_01.sav\n"
    u"  veltrix /path/to/Player_01.sav /path/to/Player_02.sav\n"_s;
#endif

int cmdLocate(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Shows the profile folder the editor uses at start-up, how it was found, and the "
        u"profiles in it. "_s +
        kWhereTheKeyIsLooked + u"\n\nExit status: 0 profiles found, 1 none found."_s);
    parse(parser, arguments, 0, 0);

    // The search goes on past a prefix that is not there, as the editor's does; a prefix named
    // on purpose that is not there is most likely a typing error, worth saying first.
    const auto environment = veltrix::RegistryEnvironment::fromProcess();
    std::error_code ec;
    if (environment.winePrefix &&
        !std::filesystem::is_directory(veltrix::pathFromUtf8(*environment.winePrefix), ec))
        warn(u"WINEPREFIX is %1, which does not exist; looking in Steam's Proton prefixes "
             u"instead"_s.arg(cli::fromLocal(*environment.winePrefix)));

    const veltrix::FoundProfileFolder found =
        veltrix::findProfileFolder(veltrix::machineRegistry());
    say(cli::fromLocal(found.explanation) + u'\n');
    const auto profiles = veltrix::listProfiles(found);
    if (profiles.empty()) {
        warn(u"no profile (Player_??.sav) in %1"_s.arg(cli::fromLocal(found.folder)));
        cli::print(stderr, kNextStep);
        return kFailed;
    }
    say(u"profiles: %1\n"_s.arg(profiles.size()));
    // A profile the VirtualStore copy does not have is the original's: said where it lies.
    for (const veltrix::ListedProfile &profile : profiles)
        say(u"  "_s + cli::fromLocal(profile.name) +
            (profile.folder == found.folder ? QString()
                                            : u" (in %1)"_s.arg(cli::fromLocal(profile.folder))) +
            u'\n');
    return 0;
}

int cmdShow(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Shows what profile files hold, in words or as JSON (docs/profile-json.md). "
        u"\"-\" reads a profile from standard input. Every file is shown that can be; a file "
        u"that cannot be read is reported and the others are still shown.\n\n"
        u"Exit status: 0 every file shown, 1 a file could not be read, 2 a wrong command "
        u"line."_s);
    parser.addPositionalArgument(u"files"_s, u"Profile files, or - for standard input."_s,
                                 u"FILE..."_s);
    parser.addOptions({
        {u"json"_s, u"A JSON array with one object per file, even for one file."_s},
        {u"jsonl"_s, u"JSON Lines: one object per file, each on a line of its own."_s},
    });
    parse(parser, arguments, 1, -1);
    const bool json = parser.isSet(u"json"_s), jsonl = parser.isSet(u"jsonl"_s);
    if (json && jsonl)
        throw Failure(u"--json and --jsonl do not go together; "_s + seeHelp(), kWrongUsage);

    int status = 0;
    QJsonArray all;
    for (const QString &file : parser.positionalArguments()) {
        try {
            const veltrix::PlayerProfile p = read(file);
            if (const QString doubt = notAProfile(file, p); !doubt.isEmpty())
                warn(doubt);
            const QString jsonName =
                isStandardInput(file) ? file : cli::unicodeOnly(cli::absolutePath(file));
            if (json)
                all.append(cli::toJson(jsonName, p));
            else if (jsonl)
                say(QString::fromUtf8(
                        QJsonDocument(cli::toJson(jsonName, p)).toJson(QJsonDocument::Compact)) +
                    u'\n');
            else
                say(cli::describe(shownName(file), p));
        } catch (const std::exception &e) {
            warn(messageOf(e));
            status = kFailed;
        }
    }
    if (json)
        say(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)));
    return status;
}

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

QByteArray readInput(const QString &source)
{
    QByteArray bytes;
    std::array<char, 65536> chunk{};
    const auto readFrom = [&](std::FILE *in, const QString &name) {
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
            bytes.append(chunk.data(), qsizetype(n));
            if (std::size_t(bytes.size()) > kMaxJsonSize)
                throw Failure(u"%1 is larger than a profile's JSON can be (%2 MB)"_s.arg(name).arg(
                    kMaxJsonSize >> 20));
        }
        if (std::ferror(in))
            throw Failure(u"cannot read %1: %2"_s.arg(name, systemError(errno)));
    };
    if (isStandardInput(source)) {
        cli::useBinaryStandardInput();
        readFrom(stdin, shownName(source));
        return bytes;
    }
    // std::filesystem takes the name's bytes as they are; a FILE* of our own closes with it.
    const std::filesystem::path path = veltrix::pathFromUtf8(cli::toLocal(source));
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Failure(u"cannot read %1: it is a folder"_s.arg(source));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure(u"cannot read %1: %2"_s.arg(source, systemError(errno)));
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        bytes.append(chunk.data(), qsizetype(in.gcount()));
        if (std::size_t(bytes.size()) > kMaxJsonSize)
            throw Failure(u"%1 is larger than a profile's JSON can be (%2 MB)"_s.arg(source).arg(
                kMaxJsonSize >> 20));
    }
    if (in.bad())
        throw Failure(u"cannot read %1"_s.arg(source));
    return bytes;
}

// The profile object of --from-json: what show --json prints (an array of one), or one object.
QJsonObject profileJson(const QString &source)
{
    const QString name = shownName(source);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readInput(source), &error);
    if (doc.isNull())
        throw Failure(
            u"%1 is not JSON: %2 at byte %3"_s.arg(name, error.errorString()).arg(error.offset),
            kWrongUsage);
    if (doc.isObject())
        return doc.object();
    const QJsonArray array = doc.array();
    if (array.size() != 1 || !array.first().isObject())
        throw Failure(u"%1 holds %2 profiles; set takes one"_s.arg(name).arg(array.size()),
                      kWrongUsage);
    return array.first().toObject();
}

// Sets one field through the game's check; a refusal is a wrong command line, said with the
// option as it was given.
void set(veltrix::PlayerProfile &p, veltrix::Field field, unsigned value, const QString &option)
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
            set(p, field, value, option);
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
        if (auto e = cli::applyJson(profileJson(source), p))
            throw Failure(shownName(source) + u": "_s + *e, kWrongUsage);
    }
    if (parser.isSet(u"rank"_s)) {
        const QString v = parser.value(u"rank"_s);
        const auto rank = cli::rankFromText(v);
        if (!rank)
            throw Failure(u"rank \"%1\" is neither a number nor a rank of the game (0 to %2, or "
                          u"a rank's name such as \"Gold Leader\")"_s.arg(v)
                              .arg(veltrix::kRankCount - 1),
                          kWrongUsage);
        set(p, {FieldKind::Rank, 0}, *rank, given(u"rank"_s, v));
    }
    if (parser.isSet(u"mission"_s)) {
        const QString v = parser.value(u"mission"_s);
        const auto m = cli::missionFromText(v);
        if (!m)
            throw Failure(u"mission \"%1\" does not exist in the game (0 to %2 counted from 0, "
                          u"or CHAPTER.MISSION counted from 1, 1.1 to 4.4)"_s.arg(v)
                              .arg(veltrix::kHighestSteppedMission),
                          kWrongUsage);
        set(p, {FieldKind::HighestMission, 0}, *m, given(u"mission"_s, v));
    }
    if (parser.isSet(u"all-medals"_s))
        setAll(p, FieldKind::Medal, medalLevel(parser.value(u"all-medals"_s)),
               given(u"all-medals"_s, parser.value(u"all-medals"_s)));
    for (const QString &assignment : parser.values(u"medal"_s)) {
        const auto [where, level] = splitAssignment(assignment, u"medal"_s);
        const auto mission = cli::missionFromChapter(where);
        if (!mission)
            throw Failure(u"--medal wants CHAPTER.MISSION with chapter 1 to 4 and mission 1 "
                          u"to 5, not \"%1\""_s.arg(where),
                          kWrongUsage);
        set(p, {FieldKind::Medal, std::uint8_t(*mission)}, medalLevel(level),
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
        set(p, found(veltrix::passcodeField(n)), onOff(value, u"--passcode"_s),
            given(u"passcode"_s, assignment));
    }
    if (parser.isSet(u"all-items"_s))
        setAll(p, FieldKind::Item, onOff(parser.value(u"all-items"_s), u"--all-items"_s),
               given(u"all-items"_s, parser.value(u"all-items"_s)));
    for (const QString &assignment : parser.values(u"item"_s)) {
        const auto [name, value] = splitAssignment(assignment, u"item"_s);
        set(p, found(veltrix::itemField(name.toStdString())), onOff(value, u"--item"_s),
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

int cmdSet(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Changes a profile. Without --output it saves as the editor's Save does (a .prv "
        u"backup, then the write); with --output, as Save As does (a copy, then the write). "
        u"Options are applied in the order listed here."_s);
    parser.addPositionalArgument(u"file"_s, u"The profile to change."_s, u"FILE"_s);
    parser.addOptions({
        {u"from-json"_s,
         u"Take the fields of a profile's JSON, as show --json prints it (- for standard "
         u"input)."_s,
         u"JSON"_s},
        {u"rank"_s, u"Rank, 0 to 15, or its name."_s, u"N|NAME"_s},
        {u"mission"_s,
         u"Highest mission reached: 0 to 18 counted from 0, or CHAPTER.MISSION counted from "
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
        {u"no-backup"_s, u"Save without making the .prv backup; an old backup stays as it is."_s},
        {u"force"_s, u"Write into a file that does not look like a player profile."_s},
    });
    parse(parser, arguments, 1, 1, setNames());

    const QString file = parser.positionalArguments().first();
    if (isStandardInput(file))
        throw Failure(u"set writes into a file, not standard input; "_s + seeHelp(), kWrongUsage);
    const bool copy = parser.isSet(u"output"_s);
    if (copy && parser.isSet(u"no-backup"_s))
        throw Failure(u"--output makes no backup, so --no-backup does not go with it"_s,
                      kWrongUsage);

    const veltrix::PlayerProfile before = read(file);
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
    const std::string path = cli::toLocal(file);
    if (copy) {
        const QString target = parser.value(u"output"_s);
        (void)veltrix::saveProfileAs(path, cli::toLocal(target), before, p);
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
        warn(u"no backup: %1; %2 was saved without one"_s.arg(cli::fromLocal(result.copy.reason),
                                                              file));
        return kSavedWithoutBackup;
    }
    say(u"saved %1 (backup %2)\n"_s.arg(file, cli::fromLocal(result.copyTarget)));
    return 0;
}

int cmdDiff(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Lists the fields in which two profiles differ. \"-\" reads one of them from standard "
        u"input.\n\nExit status (as diff and cmp): 0 the same, 1 different, 2 trouble."_s);
    parser.addPositionalArgument(u"a"_s, u"The first profile."_s, u"A"_s);
    parser.addPositionalArgument(u"b"_s, u"The second profile."_s, u"B"_s);
    parse(parser, arguments, 2, 2);
    veltrix::PlayerProfile a, b;
    try {
        a = read(parser.positionalArguments().at(0));
        b = read(parser.positionalArguments().at(1));
    } catch (const std::exception &e) {
        throw Failure(messageOf(e), kDiffTrouble);
    }
    const QStringList lines = cli::differences(a, b);
    if (lines.isEmpty())
        say(u"no differences\n"_s);
    for (const QString &line : lines)
        say(line + u'\n');
    return lines.isEmpty() ? 0 : kDiffDifferent;
}

int cmdDemo(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Makes three made-up pilots, Player_01.sav to Player_03.sav, in a folder, for "
        u"trying the editor without the game. Existing files are never written over."_s);
    parser.addPositionalArgument(u"dir"_s, u"The folder (made if missing)."_s, u"DIR"_s);
    parse(parser, arguments, 1, 1);
    const QStringList files = cli::writeDemoPilots(parser.positionalArguments().first());
    for (const QString &f : files)
        say(f + u'\n');
    return 0;
}

const QString kUsage =
    u"Usage: veltrix-cli COMMAND [options]\n"
    u"\n"
    u"  locate            where the editor finds the game's profiles, and how\n"
    u"  show FILE...      what profiles hold (--json, --jsonl for JSON)\n"
    u"  set FILE [...]    change a profile (backup kept; --output writes a copy)\n"
    u"  diff A B          the fields in which two profiles differ\n"
    u"  demo DIR          three made-up pilots to try the editor with\n"
    u"\n"
    u"  --help            this help; veltrix-cli COMMAND --help tells more about each\n"
    u"  --version         the version\n"
    u"\n"
    u"Exit status: 0 done; 1 a file could not be read or written; 2 a wrong command\n"
    u"line. set: 3 saved without a backup. diff: 0 the same, 1 different, 2 trouble.\n"_s;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"veltrix-cli"_s);
    QCoreApplication::setApplicationVersion(u"2.0"_s);

    const QStringList args = cli::commandLine(argc, argv);
    const QString command = args.value(1);
    if (command.isEmpty() || command == u"--help"_s || command == u"-h"_s || command == u"help"_s) {
        cli::print(command.isEmpty() ? stderr : stdout, kUsage);
        return command.isEmpty() ? kWrongUsage : 0;
    }
    if (command == u"--version"_s) {
        say(u"veltrix-cli 2.0\n"_s);
        return 0;
    }
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
        {u"locate"_s, cmdLocate}, {u"show"_s, cmdShow}, {u"set"_s, cmdSet},
        {u"diff"_s, cmdDiff},     {u"demo"_s, cmdDemo},
    };
    const auto it = commands.find(command);
    if (it == commands.end()) {
        cli::print(stderr, u"veltrix-cli: unknown %1 \"%2\"; see 'veltrix-cli --help'\n"_s.arg(
                               command.startsWith(u'-') ? u"option"_s : u"command"_s, command));
        return kWrongUsage;
    }
    g_command = command;
    int status = 0;
    try {
        status = it->second(args.mid(1));
    } catch (const HelpShown &) {
        status = 0;
    } catch (const Failure &e) {
        warn(e.message());
        status = e.status();
    } catch (const std::exception &e) {
        warn(messageOf(e));
        status = kFailed;
    }
    // A full disk or a closed pipe must not pass for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        cli::print(stderr, u"veltrix-cli %1: cannot write standard output: %2\n"_s.arg(
                               g_command, systemError(error)));
        return status != 0 ? status : (g_command == u"diff"_s ? kDiffTrouble : kFailed);
    }
    return status;
}
