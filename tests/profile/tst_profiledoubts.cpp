// The doubts about a file read as a profile: which records give which doubts.

#include "profile/ProfileDoubts.h"

#include <QTest>

#include <cstring>
#include <string_view>

using namespace veltrix;

// Lets a whole profile be a column of the test data. It must come before addColumn and QFETCH name
// the type.
Q_DECLARE_METATYPE(PlayerProfile)

namespace {
PlayerProfile pilot(std::string_view name, std::uint8_t rank, std::uint8_t mission)
{
    PlayerProfile p;
    // The length is the full field whatever the name, so a shorter name ends at its first zero
    // byte and not at this count.
    p.PilotName.length = 19;
    // At most 19 bytes are copied, the size of the field. The size comes from the view, so a zero
    // inside the name is copied like any other byte.
    std::memcpy(p.PilotName.chars.data(), name.data(), std::min<std::size_t>(name.size(), 19));
    p.Rank = rank;
    p.HighestMission = mission;
    return p;
}
} // namespace

class TestProfileDoubts : public QObject
{
    Q_OBJECT

private slots:
    void doubts_data();
    void doubts();
};

void TestProfileDoubts::doubts_data()
{
    QTest::addColumn<PlayerProfile>("profile");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a pilot") << pilot("Nova Calder", 1, 3) << QStringList{};
    QTest::newRow("empty name, rank and mission 0") << pilot("", 0, 0) << QStringList{};
    QTest::newRow("the game's last rank and mission") << pilot("Vey", 15, 19) << QStringList{};
    // Odd values a tool may have written, not signs of another kind of file.
    QTest::newRow("just past the tables") << pilot("Vey", 31, 39) << QStringList{};
    QTest::newRow("Windows-1252 letters") << pilot("J\xf6rg \x95 \xa9", 2, 2) << QStringList{};
    // The view is given its length of 5, or it would end before the zero. The line feed lies
    // behind that zero, outside the name, and must not be counted.
    QTest::newRow("control character after the name's end")
        << pilot(std::string_view("Vey\0\n", 5), 2, 2) << QStringList{};
    // The limit lies between 31 and 32 for ranks, and between 39 and 40 for missions: the lower
    // value of each pair gives no doubt in the row "just past the tables".
    QTest::newRow("far rank") << pilot("Vey", 32, 3)
                              << QStringList{u"rank 32 is far past the game's ranks, 0 to 15"_qs};
    QTest::newRow("far mission") << pilot("Vey", 3, 40)
                                 << QStringList{
                                        u"mission 40 is far past the game's missions, 0 to 18"_qs};
    QTest::newRow("tab in the name")
        << pilot("Nova\tCalder", 1, 1) << QStringList{u"the name holds 1 control character"_qs};
    QTest::newRow("DEL in the name")
        << pilot("Nova\x7f", 1, 1) << QStringList{u"the name holds 1 control character"_qs};
    // The first bytes of a README.md given a profile's name.
    QTest::newRow("text file") << pilot("\n\nA desktop\r\nedit", 'e', 't')
                               << QStringList{u"the name holds 4 control characters"_qs,
                                              u"rank 101 is far past the game's ranks, 0 to 15"_qs,
                                              u"mission 116 is far past the game's missions, 0 "
                                              u"to 18"_qs};
}

void TestProfileDoubts::doubts()
{
    QFETCH(PlayerProfile, profile);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const std::string &d : profileDoubts(profile))
        got << QString::fromStdString(d);
    // Compares the number, wording and order of the doubts: name, rank, mission. In the row "text
    // file", the letters e and t are read as rank 101 and mission 116.
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestProfileDoubts)
#include "tst_profiledoubts.moc"
