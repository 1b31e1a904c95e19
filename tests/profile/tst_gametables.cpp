// The game's tables: look-ups both ways, names that fit their capacity, the passcodes' hints and
// parts, and the Windows-1252 decoding of pilot names.

#include "profile/GameTables.h"
#include "profile/Windows1252.h"

#include <QTest>

using namespace veltrix;

namespace {
// The overloads of q turn each kind of text the tables return into a QString, so that QCOMPARE can
// print both sides when they differ.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}
QString q(std::string_view s)
{
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
QString q(std::optional<std::string_view> s)
{
    return s ? q(*s) : QStringLiteral("<none>");
}
// Length in the game's 8-bit code page: the bullet is one byte there.
int length1252(std::string_view s)
{
    // The tables are UTF-8, where the bullet takes three bytes. After decoding it is one UTF-16
    // unit, as is every character of Windows-1252, so the size of the QString equals the length in
    // that code page.
    return int(q(s).size());
}

// Names the function that lookups() calls for a row. Rank and Mission use column a alone; the two
// cell look-ups take a as the column and b as the row.
enum class Lookup
{
    Rank,
    Mission,
    MissionCell,
    PasscodeCell
};
} // namespace

// Needed before a Lookup can be a test column, since Qt Test keeps the cells by their metatype. It
// has to stand outside the namespace and before the first use.
Q_DECLARE_METATYPE(Lookup)

class TestGameTables : public QObject
{
    Q_OBJECT

private slots:
    void lookups_data();
    void lookups();
    void namesFitTheirCapacity();
    void passcodeHintsHaveTheirNumber();
    void passcodeParts_data();
    void passcodeParts();
    void noPartsPastTheLastPasscode();
    void windows1252_data();
    void windows1252();
    void pilotNameEndsAtItsFirstZeroByte();
};

void TestGameTables::lookups_data()
{
    QTest::addColumn<Lookup>("lookup");
    QTest::addColumn<int>("a"); // the value, or the cell's column
    QTest::addColumn<int>("b"); // the cell's row
    QTest::addColumn<QString>("expected");
    QTest::newRow("rank 0") << Lookup::Rank << 0 << 0 << QStringLiteral("Trainee");
    QTest::newRow("rank 15") << Lookup::Rank << 15 << 0
                             << QStringLiteral("Supreme Allied Commander");
    QTest::newRow("rank 16") << Lookup::Rank << 16 << 0 << QStringLiteral("<none>");
    // 16 is the first value past the ranks, and 255 is the largest that one byte can hold.
    QTest::newRow("rank 255") << Lookup::Rank << 255 << 0 << QStringLiteral("<none>");
    QTest::newRow("mission 0") << Lookup::Mission << 0 << 0
                               << QStringLiteral("Ambush at Mos Eisley");
    QTest::newRow("mission 4") << Lookup::Mission << 4 << 0
                               << QStringLiteral("Liberation of Gerard V");
    QTest::newRow("mission 5") << Lookup::Mission << 5 << 0 << QStringLiteral("The Jade Moon");
    QTest::newRow("mission 17") << Lookup::Mission << 17 << 0
                                << QStringLiteral("The Death Star Trench Run");
    QTest::newRow("mission 18") << Lookup::Mission << 18 << 0 << QStringLiteral("Battle of Hoth");
    // The name table goes one further than the missions a user may set: 19 has this text, while
    // the checked setter in tst_profilefields.cpp refuses it as past 18.
    QTest::newRow("mission 19") << Lookup::Mission << 19 << 0
                                << QStringLiteral("There is Nothing Here...");
    QTest::newRow("mission 20") << Lookup::Mission << 20 << 0 << QStringLiteral("<none>");
    QTest::newRow("cell 1,3") << Lookup::MissionCell << 1 << 3 << QStringLiteral("Beggar's Canyon");
    // Cells are signed, so a negative column or row can reach the function. It must give nothing,
    // not an index before the table.
    QTest::newRow("cell -1,-1") << Lookup::MissionCell << -1 << -1 << QStringLiteral("<none>");
    QTest::newRow("cell 5,0") << Lookup::MissionCell << 5 << 0 << QStringLiteral("<none>");
    // The 35 passcodes fill seven columns of five rows. Column 6, row 4 is therefore the last
    // cell, with hint 35, and column 7 is the first one outside.
    QTest::newRow("code cell 6,4")
        << Lookup::PasscodeCell << 6 << 4 << QStringLiteral("35 • CAVELIMBOR • Velocity feedback");
    QTest::newRow("code cell 0,0")
        << Lookup::PasscodeCell << 0 << 0 << QStringLiteral("01 • BRAMTEL • All regular missions");
    QTest::newRow("code cell 7,0") << Lookup::PasscodeCell << 7 << 0 << QStringLiteral("<none>");
    QTest::newRow("code cell 0,-1") << Lookup::PasscodeCell << 0 << -1 << QStringLiteral("<none>");
}

void TestGameTables::lookups()
{
    QFETCH(Lookup, lookup);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, expected);
    std::optional<std::string_view> got;
    switch (lookup) {
    case Lookup::Rank:
        got = rankName(unsigned(a));
        break;
    case Lookup::Mission:
        got = missionName(unsigned(a));
        break;
    case Lookup::MissionCell:
        got = missionNameOfCell(a, b);
        break;
    case Lookup::PasscodeCell:
        got = passcodeHintOfCell(a, b);
        break;
    }
    QCOMPARE(q(got), expected);
}

void TestGameTables::namesFitTheirCapacity()
{
    int longestRank = 0, longestMission = 0;
    for (auto n : RankNames)
        longestRank = std::max(longestRank, length1252(n));
    for (auto n : MissionNames)
        longestMission = std::max(longestMission, length1252(n));
    // The comparison is exact, not an upper limit, so a change to the longest name is noticed in
    // either direction. "Supreme Allied Commander" is one rank name of 24: 7 + 6 + 9 letters and
    // two spaces.
    QCOMPARE(longestRank, 24);
    QCOMPARE(longestMission, 27);
    QCOMPARE(length1252(MissionNames[5]), 27);
}

void TestGameTables::passcodeHintsHaveTheirNumber()
{
    for (int i = 0; i < 35; ++i) {
        // The number is padded with a zero to two digits and counts from 1, while the table counts
        // from 0: entry 0 must start with "01 •" and entry 34 with "35 •".
        const QString prefix = QStringLiteral("%1 •").arg(i + 1, 2, 10, QLatin1Char('0'));
        QVERIFY2(q(PasscodeHints[std::size_t(i)]).startsWith(prefix), qPrintable(prefix));
    }
}

// The rows cover the shapes a hint can have: both parts, either one alone, or neither. The
// passcode column is the index from 0, so row "number only" with 4 is the hint numbered 05.
void TestGameTables::passcodeParts_data()
{
    QTest::addColumn<int>("passcode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("description");
    QTest::newRow("full") << 0 << QStringLiteral("BRAMTEL")
                          << QStringLiteral("All regular missions");
    QTest::newRow("no bullet after word")
        << 1 << QStringLiteral("VOSKIN") << QStringLiteral("Black Buick");
    // A hint without a word or a description still gives a result, with both parts empty. That
    // differs from an index past the table, which gives no result at all.
    QTest::newRow("number only") << 4 << QString() << QString();
    QTest::newRow("word only") << 8 << QStringLiteral("ZEKOLMU") << QString();
    QTest::newRow("description only") << 26 << QString() << QStringLiteral("Secret mission 1");
    QTest::newRow("last") << 34 << QStringLiteral("CAVELIMBOR")
                          << QStringLiteral("Velocity feedback");
}

void TestGameTables::passcodeParts()
{
    QFETCH(int, passcode);
    QFETCH(QString, word);
    QFETCH(QString, description);
    // The namespace must be written out: inside this class the plain name finds the test slot
    // passcodeParts, which hides the function.
    const auto parts = veltrix::passcodeParts(unsigned(passcode));
    QVERIFY(parts);
    QCOMPARE(q(parts->word), word);
    QCOMPARE(q(parts->description), description);
}

void TestGameTables::noPartsPastTheLastPasscode()
{
    QVERIFY(!veltrix::passcodeParts(35));
}

void TestGameTables::windows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Red Five") << QStringLiteral("Red Five");
    QTest::newRow("bullet, copyright, trade mark")
        << QByteArray("\x95\xA9\x99") << QStringLiteral("\u2022\u00A9\u2122");
    // 0x80 and 0x9F have characters of their own in Windows-1252. 0x81 and 0x9D have none and come
    // out as the code points of the same value.
    QTest::newRow("euro and unassigned")
        << QByteArray("\x80\x81\x9D\x9F") << QStringLiteral("\u20AC\u0081\u009D\u0178");
    QTest::newRow("latin-1 range") << QByteArray("\xE9\xFF") << QStringLiteral("\u00E9\u00FF");
}

void TestGameTables::windows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    // The pointer and the size together form the argument, so the decoding does not depend on a
    // terminating zero.
    QCOMPARE(q(decodeWindows1252({data, std::size_t(bytes.size())})), text);
}

void TestGameTables::pilotNameEndsAtItsFirstZeroByte()
{
    // The name field has 19 bytes. The zero at index 3 ends the name, and the X bytes after it
    // must not show.
    const std::uint8_t name[19] = {'R', 'e', 'd', 0,   'X', 'X', 'X', 'X', 'X', 'X',
                                   'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X'};
    QCOMPARE(q(pilotNameText(name)), QStringLiteral("Red"));
    // With no zero byte the whole field is the name. Blanks are kept, so "Ace" comes back with its
    // 16 spaces.
    const std::uint8_t blanks[19] = {'A', 'c', 'e', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    QCOMPARE(q(pilotNameText(blanks)), QStringLiteral("Ace                "));
}

QTEST_GUILESS_MAIN(TestGameTables)
#include "tst_gametables.moc"
