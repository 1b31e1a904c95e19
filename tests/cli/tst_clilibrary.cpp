// The command line's library in the test's own process: the JSON that show writes against Qt's
// layout and read back by set, one writer over many profiles; the words a person types for a
// value; the parsing of a command's arguments. What the programs print and how they end is
// tst_cli's.

#include "cli/CommandLine.h"
#include "cli/FieldKindNames.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileJsonWriter.h"
#include "cli/ProfileWords.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(veltrix::Field)

namespace {

// Profile `i` of a run: every field's value differs from the one before, some lie past what
// the game has (a file may hold any byte), and the names hold what JSON escapes (quotes,
// backslashes, control bytes), Windows-1252's upper half and a zero byte with more after it.
veltrix::PlayerProfile sample(int i)
{
    static const std::array<QByteArray, 6> names = {
        "Red Five",     QByteArray("Ace\0rest", 8), "\"quoted\" \\ back",
        "\x01\x1f\x7f", "\x80\x81\x9f\xa0\xe9\xff", "Nineteen chars long",
    };
    veltrix::PlayerProfile p;
    const QByteArray &name = names[std::size_t(i) % names.size()];
    std::copy(name.begin(), name.end(), p.PilotName.chars.begin());
    p.PilotName.length = 19;
    for (const veltrix::Field field : veltrix::editableFields()) {
        const unsigned mask = veltrix::fieldBits(field).mask;
        veltrix::putFieldValue(p, field,
                               std::uint8_t((unsigned(i) * 37u + field.index * 11u) & mask));
    }
    return p;
}

// `p` with every value the game has moved to another one the game has; odd values stay, as
// set keeps a value the profile already holds.
veltrix::PlayerProfile elsewhere(veltrix::PlayerProfile p)
{
    for (const veltrix::Field field : veltrix::editableFields()) {
        const unsigned value = veltrix::fieldValue(p, field), top = veltrix::highestValue(field);
        if (value <= top)
            veltrix::putFieldValue(p, field, std::uint8_t((value + 1) % (top + 1)));
    }
    return p;
}

} // namespace

class TestCliLibrary : public QObject
{
    Q_OBJECT

private slots:
    void jsonIsQtsAndReadsBack_data();
    void jsonIsQtsAndReadsBack();
    void namesAreOnePerKind();
    void valueFromText_data();
    void valueFromText();
    void printableNameShowsControlsAsEscapes();
    void arguments_data();
    void arguments();
};

void TestCliLibrary::jsonIsQtsAndReadsBack_data()
{
    QTest::addColumn<bool>("indented");
    QTest::newRow("show --json") << true;
    QTest::newRow("show --jsonl") << false;
}

// One writer writes many profiles, as show does: what it made for one profile must not leak
// into the next. Each object is what QJsonDocument writes of it, and set takes every field back.
void TestCliLibrary::jsonIsQtsAndReadsBack()
{
    QFETCH(bool, indented);
    cli::ProfileJsonWriter writer(indented ? cli::JsonLayout::Indented : cli::JsonLayout::Compact);
    for (int i = 0; i < 60; ++i) {
        const veltrix::PlayerProfile p = sample(i);
        std::string text;
        writer.append(text, "/games/Player_01.sav", p, veltrix::profileDoubts(p));
        const QByteArray bytes = QByteArray::fromStdString(text);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        QVERIFY2(doc.isObject(), qPrintable(u"profile %1: %2 in %3"_s.arg(i).arg(
                                     error.errorString(), QString::fromUtf8(bytes))));
        if (indented) {
            const QByteArray qt = QJsonDocument(QJsonArray{doc.object()}).toJson();
            QCOMPARE("[\n    " + bytes + "\n]\n", qt);
        } else {
            QCOMPARE(bytes, doc.toJson(QJsonDocument::Compact));
        }

        veltrix::PlayerProfile back = elsewhere(p);
        std::vector<veltrix::Field> named;
        const std::optional<QString> refused = cli::applyJson(doc.object(), back, &named);
        QVERIFY2(!refused, qPrintable(u"profile %1: %2"_s.arg(i).arg(refused.value_or(QString()))));
        const std::vector<veltrix::Field> wrong = veltrix::changedFields(back, p);
        if (!wrong.empty()) {
            const veltrix::Field field = wrong.front();
            QFAIL(qPrintable(u"profile %1: %2 read back as %3, written as %4"_s.arg(i)
                                 .arg(QString::fromStdString(veltrix::fieldName(field)))
                                 .arg(veltrix::fieldValue(back, field))
                                 .arg(veltrix::fieldValue(p, field))));
        }
        QCOMPARE(named.size(), veltrix::kFieldCount);
    }
}

// set's options and the JSON's keys come from one table: no two kinds may share an option or a
// key, and a kind of one field is the one that has no option for all of its fields.
void TestCliLibrary::namesAreOnePerKind()
{
    std::set<std::string_view> options, keys;
    for (const cli::FieldKindNames &kind : cli::kFieldKindNames) {
        QCOMPARE(cli::namesOf(kind.kind).jsonKey, kind.jsonKey);
        QVERIFY(options.insert(kind.option).second);
        QVERIFY(kind.allOption.empty() || options.insert(kind.allOption).second);
        QVERIFY(keys.insert(kind.jsonKey).second);
        QCOMPARE(kind.allOption.empty(), veltrix::fieldsOf(kind.kind).size() == 1);
        QCOMPARE(kind.notAValue.find("%1") != std::string_view::npos, kind.allOption.empty());
    }
}

void TestCliLibrary::valueFromText_data()
{
    const veltrix::Field rank = veltrix::fieldsOf(veltrix::FieldKind::Rank).front();
    const veltrix::Field mission = veltrix::fieldsOf(veltrix::FieldKind::HighestMission).front();
    QTest::addColumn<veltrix::Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value"); // -1: none
    QTest::newRow("rank by number") << rank << u"9"_s << qint64(9);
    QTest::newRow("rank past the game's, unchecked") << rank << u"200"_s << qint64(200);
    QTest::newRow("rank by name, any case, spaced") << rank << u"  gold LEADER "_s << qint64(8);
    QTest::newRow("rank negative") << rank << u"-1"_s << qint64(-1);
    QTest::newRow("rank number with more") << rank << u"9x"_s << qint64(-1);
    QTest::newRow("rank as CHAPTER.MISSION") << rank << u"2.3"_s << qint64(-1);
    QTest::newRow("mission by number") << mission << u"4"_s << qint64(4);
    QTest::newRow("mission CHAPTER.MISSION") << mission << u"2.3"_s << qint64(7);
    QTest::newRow("mission past the chapter") << mission << u"2.6"_s << qint64(-1);
    QTest::newRow("mission three parts") << mission << u"2.3.1"_s << qint64(-1);
    QTest::newRow("mission chapter alone") << mission << u"2."_s << qint64(-1);
    QTest::newRow("mission by a name") << mission << u"Major"_s << qint64(-1);
}

void TestCliLibrary::valueFromText()
{
    QFETCH(veltrix::Field, field);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    const std::optional<unsigned> got = cli::valueFromText(field, text);
    QCOMPARE(got ? qint64(*got) : -1, value);
}

// A name that is no profile's must not act on the terminal: C0, DEL and C1 (also Windows-1252's
// unassigned bytes, which become C1) are shown as \xNN, and the rest of the name as it is.
void TestCliLibrary::printableNameShowsControlsAsEscapes()
{
    veltrix::PlayerProfile p;
    const QByteArray name = "A\x01"
                            "B\x1b[2J\x7f\x81\xe9\x9d";
    std::copy(name.begin(), name.end(), p.PilotName.chars.begin());
    p.PilotName.length = std::uint8_t(name.size());
    QCOMPARE(cli::printableName(p), u"A\\x01B\\x1b[2J\\x7f\\x81\u00e9\\x9d"_s);
}

void TestCliLibrary::arguments_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the command's name
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("seen"); // what the command was run with; empty: not run
    QTest::newRow("one file") << QStringList{u"a.sav"_s} << 0 << u"a.sav"_s;
    QTest::newRow("two files") << QStringList{u"a"_s, u"b"_s} << 0 << u"a b"_s;
    QTest::newRow("too few") << QStringList{} << 2 << QString();
    QTest::newRow("too many") << QStringList{u"a"_s, u"b"_s, u"c"_s} << 2 << QString();
    QTest::newRow("standard input") << QStringList{u"-"_s} << 0 << u"-"_s;
    QTest::newRow("a file name with a dash") << QStringList{u"-x.sav"_s} << 2 << QString();
    QTest::newRow("after --") << QStringList{u"--"_s, u"-x.sav"_s} << 0 << u"-x.sav"_s;
    QTest::newRow("an option's value with a dash")
        << QStringList{u"--level"_s, u"-3"_s, u"a"_s} << 0 << u"a level=-3"_s;
    QTest::newRow("an option's value after =")
        << QStringList{u"--level=-3"_s, u"a"_s} << 0 << u"a level=-3"_s;
    QTest::newRow("an option after the file")
        << QStringList{u"a"_s, u"--flag"_s} << 0 << u"a flag"_s;
    QTest::newRow("an option mistyped") << QStringList{u"--flga"_s, u"a"_s} << 2 << QString();
    QTest::newRow("an option without its value")
        << QStringList{u"a"_s, u"--level"_s} << 2 << QString();
    QTest::newRow("the command's own failure") << QStringList{u"fail"_s} << 3 << u"fail"_s;
    QTest::newRow("anything else thrown") << QStringList{u"throw"_s} << 1 << u"throw"_s;
}

// How a command's arguments reach it, and how what it throws ends it.
void TestCliLibrary::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, seen);
    QString ran;
    const auto run = [&](const QCommandLineParser &parser, const cli::CommandVoice &voice) {
        QStringList got = parser.positionalArguments();
        if (parser.isSet(u"level"_s))
            got << u"level="_s + parser.value(u"level"_s);
        if (parser.isSet(u"flag"_s))
            got << u"flag"_s;
        ran = got.join(u' ');
        if (got.value(0) == u"fail"_s)
            throw cli::Failure(u"failed as asked"_s, 3);
        if (got.value(0) == u"throw"_s)
            throw std::runtime_error("thrown as asked");
        return voice.command() == "probe" ? 0 : 9;
    };
    const cli::Command probe =
        cli::Command(u"probe"_s, u"probe FILE..."_s, u"a probe"_s, u"A probe."_s, run)
            .takes({{u"files"_s, u"Files."_s, u"FILE..."_s}}, 1, 2)
            .offers({{u"flag"_s, u"A flag."_s}, {u"level"_s, u"A level."_s, u"N"_s}});
    QCOMPARE(cli::runCommand(probe, QStringList{u"probe"_s} + arguments), status);
    QCOMPARE(ran, seen);
}

QTEST_GUILESS_MAIN(TestCliLibrary)
#include "tst_clilibrary.moc"
