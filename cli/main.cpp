// veltrix-cli: the editor's companion for the command line. It works on the same core as the
// window: the same reader and writer, the same backup rule, the same profile folder.

#include "cli/DemoPilots.h"
#include "cli/ProfileJson.h"
#include "library/FolderScan.h"
#include "library/ProfileFolder.h"
#include "library/ProfilePaths.h"
#include "library/Saving.h"
#include "platform/FileErrors.h"
#include "profile/GameTables.h"
#include "profile/ProfileFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Every failure ends here: one line on standard error and a non-zero exit status.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message, int status = 1)
        : std::runtime_error(message.toStdString()), m_status(status)
    {}
    [[nodiscard]] int status() const { return m_status; }

private:
    int m_status;
};

std::string local(const QString &path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

veltrix::PlayerProfile read(const QString &file)
{
    veltrix::PlayerProfile p;
    veltrix::ReadProfile(local(file), p);
    return p;
}

// Parses `arguments` (the command's own, its name first); prints the help and exits for --help.
void parse(QCommandLineParser &parser, const QStringList &arguments, int minPositional,
           int maxPositional)
{
    parser.addHelpOption();
    if (!parser.parse(arguments))
        throw Failure(parser.errorText(), 2);
    if (parser.isSet(u"help"_s))
        parser.showHelp(0);
    const qsizetype n = parser.positionalArguments().size();
    if (n < minPositional || (maxPositional >= 0 && n > maxPositional))
        throw Failure(u"wrong number of arguments; see %1 --help"_s.arg(arguments.first()), 2);
}

QString quoted(const std::string &s)
{
    return QString::fromStdString(s);
}

int cmdLocate(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Shows the profile folder the editor uses at start-up, how it was found, and the "
        u"profiles in it."_s);
    parse(parser, arguments, 0, 0);

    const veltrix::FoundProfileFolder found =
        veltrix::findProfileFolder(veltrix::machineRegistry());
    out() << quoted(found.explanation) << '\n';
    const auto names = veltrix::scanFolder(found.folder);
    if (names.empty()) {
        out().flush();
        throw Failure(u"no profile (Player_??.sav) in %1"_s.arg(quoted(found.folder)));
    }
    out() << "profiles: " << names.size() << '\n';
    for (const std::string &name : names)
        out() << "  " << quoted(name) << '\n';
    return 0;
}

int cmdShow(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Shows what profile files hold, in words or as JSON."_s);
    parser.addPositionalArgument(u"files"_s, u"Profile files."_s, u"FILE..."_s);
    parser.addOption({u"json"_s, u"One JSON object per file (an array for several files)."_s});
    parse(parser, arguments, 1, -1);

    const QStringList files = parser.positionalArguments();
    QJsonArray all;
    for (const QString &file : files) {
        const auto p = read(file);
        const QString path = QFileInfo(file).absoluteFilePath();
        if (parser.isSet(u"json"_s))
            all.append(cli::toJson(path, p));
        else
            out() << cli::describe(path, p);
    }
    if (parser.isSet(u"json"_s)) {
        const QJsonDocument doc =
            files.size() == 1 ? QJsonDocument(all.first().toObject()) : QJsonDocument(all);
        out() << doc.toJson(QJsonDocument::Indented);
    }
    return 0;
}

bool onOff(const QString &value, const QString &what)
{
    if (value.compare(u"on"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"off"_s, Qt::CaseInsensitive) == 0)
        return false;
    throw Failure(u"%1: say on or off, not \"%2\""_s.arg(what, value), 2);
}

std::pair<QString, QString> splitAssignment(const QString &text, const QString &option)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        throw Failure(u"--%1 wants NAME=VALUE, not \"%2\""_s.arg(option, text), 2);
    return {text.left(eq).trimmed(), text.mid(eq + 1).trimmed()};
}

unsigned medalLevel(const QString &word)
{
    const auto level = cli::medalFromWord(word);
    if (!level)
        throw Failure(u"a medal is none, bronze, silver or gold, not \"%1\""_s.arg(word), 2);
    return *level;
}

void applyOptions(const QCommandLineParser &parser, veltrix::PlayerProfile &p)
{
    if (parser.isSet(u"from-json"_s)) {
        QFile f(parser.value(u"from-json"_s));
        if (!f.open(QIODevice::ReadOnly))
            throw Failure(u"cannot read %1"_s.arg(f.fileName()));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        if (!doc.isObject())
            throw Failure(u"%1 is not a profile's JSON object: %2"_s.arg(
                              f.fileName(), error.error ? error.errorString() : u"not an object"_s),
                          2);
        if (auto e = cli::applyJson(doc.object(), p))
            throw Failure(*e, 2);
    }
    if (parser.isSet(u"rank"_s)) {
        const QString v = parser.value(u"rank"_s);
        bool ok = false;
        int rank = v.toInt(&ok);
        if (!ok) {
            rank = -1;
            for (std::size_t i = 0; i < veltrix::RankNames.size(); ++i) {
                if (v.compare(QString::fromUtf8(veltrix::RankNames[i].data(),
                                                qsizetype(veltrix::RankNames[i].size())),
                              Qt::CaseInsensitive) == 0)
                    rank = int(i);
            }
        }
        if (rank < 0 || rank > 15)
            throw Failure(u"rank \"%1\" does not exist in the game (0 to 15, or a rank's "
                          u"name such as \"Gold Leader\")"_s.arg(v),
                          2);
        p.Rank = std::uint8_t(rank);
    }
    if (parser.isSet(u"mission"_s)) {
        bool ok = false;
        const int m = parser.value(u"mission"_s).toInt(&ok);
        if (!ok || m < 0 || m > int(veltrix::kHighestSteppedMission))
            throw Failure(
                u"mission \"%1\" does not exist in the game (0 to 18: chapter 1 "
                u"mission 1 is 0, chapter 4 mission 4 is 18)"_s.arg(parser.value(u"mission"_s)),
                2);
        p.HighestMission = std::uint8_t(m);
    }
    if (parser.isSet(u"all-medals"_s))
        p.Medals.fill(std::uint8_t(medalLevel(parser.value(u"all-medals"_s))));
    for (const QString &assignment : parser.values(u"medal"_s)) {
        const auto [where, level] = splitAssignment(assignment, u"medal"_s);
        const QStringList cm = where.split(u'.');
        bool ok1 = false, ok2 = false;
        const int chapter = cm.value(0).toInt(&ok1), mission = cm.value(1).toInt(&ok2);
        if (cm.size() != 2 || !ok1 || !ok2 || chapter < 1 || chapter > 4 || mission < 1 ||
            mission > 5)
            throw Failure(u"--medal wants CHAPTER.MISSION with chapter 1 to 4 and mission 1 "
                          u"to 5, not \"%1\""_s.arg(where),
                          2);
        p.Medals[veltrix::medalIndexOfMission(unsigned((chapter - 1) * 5 + mission - 1))] =
            std::uint8_t(medalLevel(level));
    }
    if (parser.isSet(u"all-passcodes"_s))
        p.Passcodes.fill(onOff(parser.value(u"all-passcodes"_s), u"--all-passcodes"_s));
    for (const QString &assignment : parser.values(u"passcode"_s)) {
        const auto [number, value] = splitAssignment(assignment, u"passcode"_s);
        bool ok = false;
        const int n = number.toInt(&ok);
        if (!ok || n < 1 || n > 35)
            throw Failure(u"passcode \"%1\" does not exist in the game (1 to 35)"_s.arg(number), 2);
        p.Passcodes[std::size_t(n - 1)] = onOff(value, u"--passcode"_s);
    }
    if (parser.isSet(u"all-items"_s))
        p.ItemFlags.fill(onOff(parser.value(u"all-items"_s), u"--all-items"_s));
    for (const QString &assignment : parser.values(u"item"_s)) {
        const auto [name, value] = splitAssignment(assignment, u"item"_s);
        const auto flag = cli::itemFromText(name);
        if (!flag) {
            QStringList keys;
            for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
                keys << cli::itemKey(i);
            throw Failure(
                u"item \"%1\" does not exist in the game (%2)"_s.arg(name, keys.join(u", "_s)), 2);
        }
        p.ItemFlags[*flag] = onOff(value, u"--item"_s);
    }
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
        {u"from-json"_s, u"Take the fields of a JSON object made by show --json."_s, u"FILE"_s},
        {u"rank"_s, u"Rank number 0 to 15, or its name."_s, u"N|NAME"_s},
        {u"mission"_s, u"Highest mission reached, 0 to 18."_s, u"N"_s},
        {u"all-medals"_s, u"The same medal for every mission."_s, u"LEVEL"_s},
        {u"medal"_s, u"One medal: none, bronze, silver or gold (repeatable)."_s,
         u"CHAPTER.MISSION=LEVEL"_s},
        {u"all-passcodes"_s, u"Every passcode entered or not."_s, u"on|off"_s},
        {u"passcode"_s, u"One passcode, 1 to 35 (repeatable)."_s, u"N=on|off"_s},
        {u"all-items"_s, u"Every bonus item and insignia."_s, u"on|off"_s},
        {u"item"_s, u"One item by key, name or number (repeatable)."_s, u"NAME=on|off"_s},
        {u"output"_s, u"Write into a copy of FILE named OUT instead of FILE."_s, u"OUT"_s},
    });
    parse(parser, arguments, 1, 1);

    const QString file = parser.positionalArguments().first();
    veltrix::PlayerProfile p = read(file);
    applyOptions(parser, p); // everything is checked before anything is written

    if (parser.isSet(u"output"_s)) {
        const std::string target = local(parser.value(u"output"_s));
        (void)veltrix::saveProfileAs(local(file), target, p);
        out() << "saved " << quoted(target) << '\n';
    } else {
        const auto result = veltrix::saveProfile(local(file), p);
        out() << "saved " << quoted(local(file));
        if (result.copy)
            out() << " (backup " << quoted(result.copyTarget) << ")\n";
        else
            out() << " (no backup: " << quoted(result.copy.reason) << ")\n";
    }
    return 0;
}

int cmdDiff(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Lists the fields in which two profiles differ."_s);
    parser.addPositionalArgument(u"a"_s, u"The first profile."_s, u"A"_s);
    parser.addPositionalArgument(u"b"_s, u"The second profile."_s, u"B"_s);
    parse(parser, arguments, 2, 2);
    const auto a = read(parser.positionalArguments().at(0));
    const auto b = read(parser.positionalArguments().at(1));
    const QStringList lines = cli::differences(a, b);
    if (lines.isEmpty())
        out() << "no differences\n";
    for (const QString &line : lines)
        out() << line << '\n';
    return 0;
}

int cmdDemo(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Makes three made-up pilots, Player_01.sav to Player_03.sav, in a folder, for "
        u"trying the editor without the game."_s);
    parser.addPositionalArgument(u"dir"_s, u"The folder (made if missing)."_s, u"DIR"_s);
    parse(parser, arguments, 1, 1);
    const QStringList files = cli::writeDemoPilots(parser.positionalArguments().first());
    for (const QString &f : files)
        out() << f << '\n';
    return 0;
}

const char *const kUsage =
    "usage: veltrix-cli COMMAND [OPTIONS]\n"
    "\n"
    "  locate            where the editor finds the game's profiles, and how\n"
    "  show FILE...      what profiles hold (--json for JSON)\n"
    "  set FILE [...]    change a profile (backup kept; --output writes a copy)\n"
    "  diff A B          the fields in which two profiles differ\n"
    "  demo DIR          three made-up pilots to try the editor with\n"
    "\n"
    "veltrix-cli COMMAND --help tells more about each.\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"veltrix-cli"_s);
    QCoreApplication::setApplicationVersion(u"2.0"_s);

    const QStringList args = QCoreApplication::arguments();
    const QString command = args.value(1);
    if (command.isEmpty() || command == u"--help"_s || command == u"-h"_s || command == u"help"_s) {
        std::fputs(kUsage, command.isEmpty() ? stderr : stdout);
        return command.isEmpty() ? 2 : 0;
    }
    if (command == u"--version"_s) {
        out() << "veltrix-cli 2.0\n";
        return 0;
    }
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
        {u"locate"_s, cmdLocate}, {u"show"_s, cmdShow}, {u"set"_s, cmdSet},
        {u"diff"_s, cmdDiff},     {u"demo"_s, cmdDemo},
    };
    const auto it = commands.find(command);
    if (it == commands.end()) {
        std::fprintf(stderr, "veltrix-cli: unknown command \"%s\"; see veltrix-cli --help\n",
                     qPrintable(command));
        return 2;
    }
    QStringList own = args.mid(1);
    own.first() = u"veltrix-cli "_s + command;
    try {
        const int status = it->second(own);
        out().flush();
        return status;
    } catch (const Failure &e) {
        out().flush();
        std::fprintf(stderr, "veltrix-cli %s: %s\n", qPrintable(command), e.what());
        return e.status();
    } catch (const std::exception &e) {
        out().flush();
        std::fprintf(stderr, "veltrix-cli %s: %s\n", qPrintable(command), e.what());
        return 1;
    }
}
