// Reading and writing profile files: every field read, missing and short files refused, nothing
// created, and a write that changes only the editable bytes.

#include "TestFiles.h"
#include "platform/FileErrors.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace veltrix;

namespace {

using namespace testfiles;

std::string local(const QString &path)
{
    return path.toStdString();
}

PlayerProfile sample()
{
    PlayerProfile p;
    p.PilotName.length = 7;
    p.PilotName.chars.fill('Q');
    p.Rank = 9;
    p.HighestMission = 12;
    p.Medals = {1, 2, 3, 0, 3, 2, 1, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 2, 3, 1};
    for (std::size_t i = 0; i < p.Passcodes.size(); ++i)
        p.Passcodes[i] = std::uint8_t(i % 3 == 0);
    for (std::size_t i = 0; i < p.ItemFlags.size(); ++i)
        p.ItemFlags[i] = std::uint8_t(i % 2);
    return p;
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void readsEveryFieldOfAProfile();
    void nameKeepsZeroBytesAndWhatFollows();
    void missingFileIsReportedAndNothingIsCreated_data();
    void missingFileIsReportedAndNothingIsCreated();
    void shortFileIsNotAProfile_data();
    void shortFileIsNotAProfile();
    void readOnlyFileCanBeReadButNotWritten();
    void roundTripChangesNoByte_data();
    void roundTripChangesNoByte();
    void writeChangesOnlyEditableBytes();
    void outOfTableValuesPassThrough();

private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

void TestProfileFile::readsEveryFieldOfAProfile()
{
    QByteArray bytes(161, '\0');
    bytes[3] = char(0x55);                         // discarded
    const QByteArray name = "Maverick Redstone  "; // 19 characters, trailing blanks
    bytes.replace(4, 19, name);
    bytes[49] = 7;
    bytes[50] = 18;
    bytes[83] = char(0b11100100); // missions 0..3: none, bronze, silver, gold
    bytes[87] = char(0b11000000); // mission 19: gold
    bytes[89] = char(0b10000100); // flags 0 and 5
    bytes[90] = char(0b10100001); // flags 6, 10, 12
    bytes[156] = 0x01;            // passcode 0
    bytes[160] = 0x04;            // passcode 34
    writeFile(path("Player_01.sav"), bytes);

    PlayerProfile p;
    ReadProfile(local(path("Player_01.sav")), p);
    QCOMPARE(int(p.PilotName.length), 19);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(p.PilotName.chars.data()), 19), name);
    QCOMPARE(int(p.Rank), 7);
    QCOMPARE(int(p.HighestMission), 18);
    QCOMPARE(int(p.Medals[medalIndexOfMission(0)]), 0);
    QCOMPARE(int(p.Medals[medalIndexOfMission(1)]), 1);
    QCOMPARE(int(p.Medals[medalIndexOfMission(2)]), 2);
    QCOMPARE(int(p.Medals[medalIndexOfMission(3)]), 3);
    QCOMPARE(int(p.Medals[19]), 3);
    const std::array<std::uint8_t, kItemCount> flags = {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1};
    QCOMPARE(p.ItemFlags, flags);
    for (std::size_t i = 0; i < 35; ++i)
        QCOMPARE(int(p.Passcodes[i]), int(i == 0 || i == 34));
}

void TestProfileFile::nameKeepsZeroBytesAndWhatFollows()
{
    QByteArray bytes = patternBytes(200);
    bytes.replace(4, 19, QByteArray("Ace\0Hidden tail!!!", 19));
    writeFile(path("p.sav"), bytes);
    PlayerProfile p;
    ReadProfile(local(path("p.sav")), p);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(p.PilotName.chars.data()), 19),
             QByteArray("Ace\0Hidden tail!!!", 19));
}

void TestProfileFile::missingFileIsReportedAndNothingIsCreated_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void TestProfileFile::missingFileIsReportedAndNothingIsCreated()
{
    QFETCH(bool, write);
    const std::string missing = local(path("Player_99.sav"));
    PlayerProfile p = sample();
    const PlayerProfile before = p;
    try {
        if (write)
            WriteProfile(missing, p);
        else
            ReadProfile(missing, p);
        QFAIL("no error raised");
    } catch (const FileOpenError &e) {
        QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Cannot open file ") +
                                                       QString::fromStdString(missing) +
                                                       QStringLiteral(": no such file"));
    }
    QVERIFY(p == before);
    QVERIFY(!QFile::exists(QString::fromStdString(missing)));
}

void TestProfileFile::shortFileIsNotAProfile_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("40 bytes") << 40;
    QTest::newRow("one byte short") << 160;
}

void TestProfileFile::shortFileIsNotAProfile()
{
    QFETCH(int, size);
    const QByteArray bytes = patternBytes(size);
    writeFile(path("short.sav"), bytes);
    const std::string file = local(path("short.sav"));
    const QString expected = QString::fromStdString(file) +
                             QStringLiteral(" is not a player profile: it has %1 byte").arg(size);

    PlayerProfile p = sample();
    const PlayerProfile before = p;
    try {
        ReadProfile(file, p);
        QFAIL("read raised nothing");
    } catch (const ProfileFormatError &e) {
        QVERIFY2(QString::fromStdString(e.what()).startsWith(expected), e.what());
    }
    QVERIFY(p == before);

    try {
        WriteProfile(file, p);
        QFAIL("write raised nothing");
    } catch (const ProfileFormatError &e) {
        QVERIFY2(QString::fromStdString(e.what()).startsWith(expected), e.what());
    }
    QCOMPARE(readFile(path("short.sav")), bytes);
}

void TestProfileFile::readOnlyFileCanBeReadButNotWritten()
{
    const QByteArray bytes = patternBytes(161);
    writeFile(path("ro.sav"), bytes);
    QVERIFY(QFile::setPermissions(path("ro.sav"), QFile::ReadOwner | QFile::ReadGroup));
    PlayerProfile p;
    ReadProfile(local(path("ro.sav")), p);
    p.Rank = 1;
    QVERIFY_THROWS_EXCEPTION(FileOpenError, WriteProfile(local(path("ro.sav")), p));
    QCOMPARE(readFile(path("ro.sav")), bytes);
}

// Reading and writing back without edits changes no byte, whatever the file holds, and never
// changes its length.
void TestProfileFile::roundTripChangesNoByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("exactly 161 bytes") << patternBytes(161);
    QTest::newRow("long file") << patternBytes(4096);
    QTest::newRow("all bits set") << QByteArray(161, char(0xFF));
    QTest::newRow("all zero") << QByteArray(161, '\0');
}

void TestProfileFile::roundTripChangesNoByte()
{
    QFETCH(QByteArray, bytes);
    writeFile(path("rt.sav"), bytes);
    PlayerProfile p;
    ReadProfile(local(path("rt.sav")), p);
    WriteProfile(local(path("rt.sav")), p);
    QCOMPARE(readFile(path("rt.sav")), bytes);
}

void TestProfileFile::writeChangesOnlyEditableBytes()
{
    const QByteArray before = patternBytes(300);
    writeFile(path("w.sav"), before);
    const PlayerProfile p = sample();
    WriteProfile(local(path("w.sav")), p);
    const QByteArray after = readFile(path("w.sav"));
    QCOMPARE(after.size(), before.size());
    const std::set<int> editable = {49, 50, 83, 84, 85, 86, 87, 89, 90, 156, 157, 158, 159, 160};
    for (int i = 0; i < after.size(); ++i) {
        if (!editable.count(i))
            QVERIFY2(after[i] == before[i], qPrintable(QStringLiteral("byte %1 changed").arg(i)));
    }
    PlayerProfile back;
    ReadProfile(local(path("w.sav")), back);
    QCOMPARE(int(back.Rank), int(p.Rank));
    QCOMPARE(int(back.HighestMission), int(p.HighestMission));
    QCOMPARE(back.Medals, p.Medals);
    QCOMPARE(back.Passcodes, p.Passcodes);
    QCOMPARE(back.ItemFlags, p.ItemFlags);
    // The name is never written: it comes back from the file, not from the record.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(back.PilotName.chars.data()), 19),
             before.mid(4, 19));
}

void TestProfileFile::outOfTableValuesPassThrough()
{
    QByteArray bytes(161, '\0');
    bytes[49] = char(200);
    bytes[50] = char(23);
    writeFile(path("odd.sav"), bytes);
    PlayerProfile p;
    ReadProfile(local(path("odd.sav")), p);
    QCOMPARE(int(p.Rank), 200);
    QCOMPARE(int(p.HighestMission), 23);
    WriteProfile(local(path("odd.sav")), p);
    QCOMPARE(readFile(path("odd.sav")), bytes);
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
