// The field table: every editable bit in one field, the kinds listing every field once, the
// values' names both ways, differences and merges, and the checked setter.

#include "profile/GameTables.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileLayout.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace veltrix;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(veltrix::Field)

namespace {

constexpr Field kRank{FieldKind::Rank, 0};
constexpr Field kMission{FieldKind::HighestMission, 0};

Field medal(int mission)
{
    return {FieldKind::Medal, std::uint8_t(mission)};
}
Field passcode(int index)
{
    return {FieldKind::Passcode, std::uint8_t(index)};
}
Field item(int flag)
{
    return {FieldKind::Item, std::uint8_t(flag)};
}

// A profile whose name holds `chars` (up to 19 bytes, the rest zero) and says it is `length`
// long.
PlayerProfile named(const QByteArray &chars, int length)
{
    PlayerProfile p;
    std::copy_n(chars.begin(), std::min<qsizetype>(chars.size(), 19), p.PilotName.chars.begin());
    p.PilotName.length = std::uint8_t(length);
    return p;
}

} // namespace

class TestProfileFields : public QObject
{
    Q_OBJECT

private slots:
    void kindsListEveryFieldOnce();
    void valueNames_data();
    void valueNames();
    void everyEditableBitBelongsToOneField();
    void differencesAndMerge();
    void checkedSetter_data();
    void checkedSetter();
    void lookups_data();
    void lookups();
    void samePilot_data();
    void samePilot();
};

// The fields together cover the editable bytes except the bits the editor does not show, and
// no bit belongs to two fields.
// The command line and the JSON go through the kinds: every field must be reached, once, in
// the order words list them.
void TestProfileFields::kindsListEveryFieldOnce()
{
    std::vector<Field> listed;
    for (const FieldKind kind : kFieldKinds) {
        for (const Field field : fieldsOf(kind)) {
            QCOMPARE(int(field.kind), int(kind));
            listed.push_back(field);
        }
    }
    QVERIFY(
        std::equal(listed.begin(), listed.end(), editableFields().begin(), editableFields().end()));
}

void TestProfileFields::valueNames_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<QString>("name"); // empty: the game has no name for it
    QTest::addColumn<bool>("byName");  // the name also gives the value back
    for (unsigned rank = 0; rank < kRankCount; ++rank)
        QTest::addRow("rank %u", rank)
            << kRank << rank << QString::fromUtf8(RankNames[rank]) << true;
    QTest::newRow("rank past the game's") << kRank << 16u << QString() << false;
    for (unsigned level = 0; level < MedalWords.size(); ++level)
        QTest::addRow("medal %u", level)
            << medal(7) << level << QString::fromUtf8(MedalWords[level]) << true;
    QTest::newRow("medal past gold") << medal(7) << 4u << QString() << false;
    QTest::newRow("mission by number only")
        << kMission << 7u << QString::fromUtf8(*missionName(7)) << false;
    QTest::newRow("passcode") << passcode(3) << 1u << QString() << false;
    QTest::newRow("item") << item(3) << 1u << QString() << false;
}

void TestProfileFields::valueNames()
{
    QFETCH(Field, field);
    QFETCH(unsigned, value);
    QFETCH(QString, name);
    QFETCH(bool, byName);
    const auto named = valueName(field, value);
    QCOMPARE(named ? QString::fromUtf8(named->data(), qsizetype(named->size())) : QString(), name);
    const std::string typed = name.toUpper().toStdString();
    QCOMPARE(valueOfName(field, typed), byName ? std::optional<unsigned>(value) : std::nullopt);
}

void TestProfileFields::everyEditableBitBelongsToOneField()
{
    std::map<std::size_t, unsigned> covered;
    for (const Field field : editableFields()) {
        const FieldBits bits = fieldBits(field);
        const unsigned mask = unsigned(bits.mask) << bits.shift;
        QVERIFY2(mask <= 0xFF, qPrintable(QString::fromStdString(fieldName(field))));
        QVERIFY2((covered[bits.byte] & mask) == 0,
                 qPrintable(QString::fromStdString(fieldName(field))));
        covered[bits.byte] |= mask;
    }
    std::map<std::size_t, unsigned> expected;
    for (std::size_t b : {49, 50, 83, 84, 85, 86, 87, 156, 157, 158, 159})
        expected[b] = 0xFF;
    expected[89] = 0xFF & ~unsigned(layout::kItems1Unshown);
    expected[90] = 0xFF & ~unsigned(layout::kItems2Unshown);
    expected[160] = 0xFF & ~unsigned(layout::kLastPasscodeUnshown);
    QCOMPARE(covered, expected);
}

// The difference of two records names the fields that differ, and those fields alone carry
// over onto a third record; its name and its other fields stay.
void TestProfileFields::differencesAndMerge()
{
    PlayerProfile loaded;
    loaded.PilotName.chars.fill('A');
    loaded.Rank = 3;
    loaded.Medals[medalIndexOfMission(7)] = 2;
    PlayerProfile edited = loaded;
    edited.Rank = 4;
    edited.Medals[medalIndexOfMission(7)] = 3;
    edited.Passcodes[34] = 1;
    edited.ItemFlags[12] = 1;
    const std::vector<Field> changed = changedFields(loaded, edited);
    QCOMPARE(changed, (std::vector<Field>{kRank, medal(7), passcode(34), item(12)}));
    QVERIFY(changedFields(edited, edited).empty());

    PlayerProfile theirs = loaded;
    theirs.PilotName.chars.fill('B');
    theirs.Rank = 9;            // changed by both: the user's value wins
    theirs.HighestMission = 12; // by the other writer alone: kept
    theirs.Medals[medalIndexOfMission(0)] = 3;
    const PlayerProfile merged = withFieldsOf(theirs, edited, changed);
    QCOMPARE(int(merged.Rank), 4);
    QCOMPARE(int(merged.HighestMission), 12);
    QCOMPARE(int(merged.Medals[medalIndexOfMission(0)]), 3);
    QCOMPARE(int(merged.Medals[medalIndexOfMission(7)]), 3);
    QCOMPARE(int(merged.Passcodes[34]), 1);
    QCOMPARE(int(merged.ItemFlags[12]), 1);
    QCOMPARE(merged.PilotName, theirs.PilotName);
    QCOMPARE(QString::fromStdString(changeText(kRank, theirs, merged)),
             QStringLiteral("rank: Major (9) -> Lieutenant (4)"));
    QCOMPARE(QString::fromStdString(changeText(item(12), theirs, merged)),
             QStringLiteral("Gold Plated Insignia: owned"));
}

void TestProfileFields::checkedSetter_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("held");        // what the profile holds before
    QTest::addColumn<int>("value");       // what is set
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::newRow("rank 15") << kRank << 0 << 15 << QString();
    QTest::newRow("rank 16") << kRank << 0 << 16
                             << QStringLiteral("rank 16 does not exist in the game (0 to 15)");
    QTest::newRow("rank 200 already held") << kRank << 200 << 200 << QString();
    QTest::newRow("mission 18") << kMission << 0 << 18 << QString();
    QTest::newRow("mission 19") << kMission << 0 << 19
                                << QStringLiteral(
                                       "mission 19 does not exist in the game (0 to 18)");
    QTest::newRow("gold") << medal(19) << 0 << 3 << QString();
    QTest::newRow("medal 4") << medal(19) << 0 << 4 << QStringLiteral("not 4");
    QTest::newRow("passcode 2") << passcode(4) << 0 << 2
                                << QStringLiteral("passcode 05 is entered (1) or not (0), not 2");
    QTest::newRow("item 2") << item(8) << 1 << 2
                            << QStringLiteral("Millennium Falcon is owned (1) or not (0), not 2");
}

void TestProfileFields::checkedSetter()
{
    QFETCH(Field, field);
    QFETCH(int, held);
    QFETCH(int, value);
    QFETCH(QString, refusal);
    PlayerProfile p;
    putFieldValue(p, field, std::uint8_t(held));
    const auto error = setFieldValue(p, field, unsigned(value));
    if (refusal.isEmpty()) {
        QVERIFY2(!error, error ? error->c_str() : "");
        QCOMPARE(int(fieldValue(p, field)), value);
    } else {
        QVERIFY(error);
        QVERIFY2(QString::fromStdString(*error).contains(refusal), error->c_str());
        QCOMPARE(int(fieldValue(p, field)), held);
    }
}

void TestProfileFields::lookups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("index"); // -1: none
    QTest::addColumn<QString>("error");
    QTest::newRow("medal 1.1") << u"medal"_s << u"1.1"_s << 0 << QString();
    QTest::newRow("medal 2.3") << u"medal"_s << u"2.3"_s << 7 << QString();
    QTest::newRow("medal 4.5, the filler cell") << u"medal"_s << u"4.5"_s << 19 << QString();
    const QString noMedal =
        QStringLiteral("does not exist in the game (chapter 1 to 4, mission 1 to 5)");
    QTest::newRow("medal 5.1") << u"medal"_s << u"5.1"_s << -1
                               << u"chapter 5 mission 1 "_s + noMedal;
    QTest::newRow("medal 1.0") << u"medal"_s << u"1.0"_s << -1 << noMedal;
    QTest::newRow("passcode 1") << u"passcode"_s << u"1"_s << 0 << QString();
    QTest::newRow("passcode 35") << u"passcode"_s << u"35"_s << 34 << QString();
    QTest::newRow("passcode 36") << u"passcode"_s << u"36"_s << -1
                                 << QStringLiteral(
                                        "passcode 36 does not exist in the game (1 to 35)");
    QTest::newRow("passcode 0") << u"passcode"_s << u"0"_s << -1
                                << QStringLiteral("passcode 0 does");
    QTest::newRow("item by key") << u"item"_s << u"falcon"_s << 8 << QString();
    QTest::newRow("item by name, any case") << u"item"_s << u"advanced SHIELD"_s << 7 << QString();
    QTest::newRow("item by number") << u"item"_s << u"12"_s << 12 << QString();
    QTest::newRow("item 13") << u"item"_s << u"13"_s << -1
                             << QStringLiteral("item \"13\" does not exist");
    QTest::newRow("unknown item") << u"item"_s << u"hyperdrive"_s << -1
                                  << QStringLiteral("(lasers, missiles, seeker-missiles");
}

void TestProfileFields::lookups()
{
    QFETCH(QString, kind);
    QFETCH(QString, given);
    QFETCH(int, index);
    QFETCH(QString, error);
    FieldLookup found;
    if (kind == u"medal"_s)
        found = medalField(given.section(u'.', 0, 0).toInt(), given.section(u'.', 1).toInt());
    else if (kind == u"passcode"_s)
        found = passcodeField(given.toInt());
    else
        found = itemField(given.toStdString());
    if (index < 0) {
        QVERIFY(!found.field);
        QVERIFY2(QString::fromStdString(found.error).contains(error), found.error.c_str());
    } else {
        QVERIFY2(found.field, found.error.c_str());
        QCOMPARE(int(found.field->index), index);
        const FieldKind expected = kind == u"medal"_s      ? FieldKind::Medal
                                   : kind == u"passcode"_s ? FieldKind::Passcode
                                                           : FieldKind::Item;
        QVERIFY(found.field->kind == expected);
    }
}

// The same pilot is the same name as the window shows it: the bytes within the length, up to the
// first zero; what lies past either may differ, a letter's case may not.
void TestProfileFields::samePilot_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<int>("lengthA");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("lengthB");
    QTest::addColumn<bool>("same");
    const QByteArray full = "Wedge Antilles Jr.X"; // 19 bytes
    QTest::newRow("one name") << full << 19 << full << 19 << true;
    QTest::newRow("one letter apart") << full << 19 << "Wedge Antilles Jr.Y"_ba << 19 << false;
    QTest::newRow("case apart") << "Red"_ba << 19 << "RED"_ba << 19 << false;
    QTest::newRow("past the zero byte")
        << QByteArray("Red\0junk", 8) << 19 << QByteArray("Red\0trash", 9) << 19 << true;
    QTest::newRow("a zero byte cuts one short")
        << QByteArray("Red\0Five", 8) << 19 << "RedFive"_ba << 19 << false;
    QTest::newRow("past the length") << "RedFive"_ba << 3 << "RedSix"_ba << 3 << true;
    QTest::newRow("the length cuts one short") << "RedFive"_ba << 3 << "RedFive"_ba << 7 << false;
    QTest::newRow("both empty") << "x"_ba << 0 << "y"_ba << 0 << true;
    QTest::newRow("high bytes") << "\x80\xE9"_ba << 19 << "\x81\xE9"_ba << 19 << false;
}

void TestProfileFields::samePilot()
{
    QFETCH(QByteArray, a);
    QFETCH(int, lengthA);
    QFETCH(QByteArray, b);
    QFETCH(int, lengthB);
    QFETCH(bool, same);
    QCOMPARE(veltrix::samePilot(named(a, lengthA), named(b, lengthB)), same);
    QCOMPARE(veltrix::samePilot(named(b, lengthB), named(a, lengthA)), same);
}

QTEST_GUILESS_MAIN(TestProfileFields)
#include "tst_profilefields.moc"
