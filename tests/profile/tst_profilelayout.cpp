// The profile's bit layout: where each medal, passcode and item lies, the unshown bits kept, and
// an encoding that touches only the editable bytes.

#include "profile/ProfileFields.h"
#include "profile/ProfileLayout.h"

#include <QTest>

#include <set>

using namespace veltrix;

namespace {
using Image = std::array<std::uint8_t, layout::kMinimumSize>;

// File byte `byte` packed from the fields of `p` alone, bit by bit from the fields' bits: what
// the bits of no field hold must not come from a field.
std::uint8_t packByte(std::size_t byte, const PlayerProfile &p)
{
    unsigned packed = 0;
    for (const Field field : editableFields()) {
        const FieldBits bits = fieldBits(field);
        if (bits.byte == byte)
            packed |= unsigned(fieldValue(p, field) & bits.mask) << bits.shift;
    }
    return std::uint8_t(packed);
}

std::uint8_t packItemByte89(const std::array<std::uint8_t, kItemCount> &flags)
{
    PlayerProfile p;
    p.ItemFlags = flags;
    return packByte(layout::kItems1, p);
}

std::uint8_t packItemByte90(const std::array<std::uint8_t, kItemCount> &flags)
{
    PlayerProfile p;
    p.ItemFlags = flags;
    return packByte(layout::kItems2, p);
}

// Passcode byte 156 + b holds passcodes 8b to 8b + 7 (only 32 to 34 in the last byte).
std::uint8_t packPasscodeByte(std::size_t b, const std::array<std::uint8_t, kPasscodeCount> &codes)
{
    PlayerProfile p;
    p.Passcodes = codes;
    return packByte(layout::kPasscodesFirst + b, p);
}

} // namespace

class TestProfileLayout : public QObject
{
    Q_OBJECT

private slots:
    void medalBits_data();
    void medalBits();
    void passcodeBits_data();
    void passcodeBits();
    void itemBits_data();
    void itemBits();
    void unshownBits();
    void allBitsSet();
    void encodeTouchesOnlyEditableBytes();
};

// Every mission: the byte and bit pair it lives in, and the element of Medals that holds it.
void TestProfileLayout::medalBits_data()
{
    QTest::addColumn<int>("mission");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("shift");
    const int elements[20] = {0, 4, 8, 12, 16, 1, 5, 9, 13, 17, 2, 6, 10, 14, 18, 3, 7, 11, 15, 19};
    for (int k = 0; k < 20; ++k)
        QTest::addRow("mission %d (chapter %d, mission %d)", k, k / 5 + 1, k % 5 + 1)
            << k << elements[k] << 83 + k / 4 << 2 * (k % 4);
}

void TestProfileLayout::medalBits()
{
    QFETCH(int, mission);
    QFETCH(int, element);
    QFETCH(int, byte);
    QFETCH(int, shift);
    QCOMPARE(int(medalIndexOfMission(std::size_t(mission))), element);

    for (int medal = 1; medal <= 3; ++medal) {
        PlayerProfile p;
        p.Medals[std::size_t(element)] = std::uint8_t(medal);
        Image bytes{};
        encodeProfile(p, bytes);
        for (int b = 83; b <= 87; ++b)
            QCOMPARE(int(bytes[std::size_t(b)]), b == byte ? medal << shift : 0);

        PlayerProfile back;
        decodeProfile(bytes, back);
        QCOMPARE(back.Medals, p.Medals);
    }
}

void TestProfileLayout::passcodeBits_data()
{
    QTest::addColumn<int>("passcode");
    for (int i = 0; i < 35; ++i)
        QTest::addRow("passcode %d", i + 1) << i;
}

void TestProfileLayout::passcodeBits()
{
    QFETCH(int, passcode);
    PlayerProfile p;
    p.Passcodes[std::size_t(passcode)] = 1;
    Image bytes{};
    encodeProfile(p, bytes);
    for (int b = 156; b <= 160; ++b)
        QCOMPARE(int(bytes[std::size_t(b)]), b == 156 + passcode / 8 ? 1 << (passcode % 8) : 0);

    PlayerProfile back;
    decodeProfile(bytes, back);
    QCOMPARE(back.Passcodes, p.Passcodes);
}

void TestProfileLayout::itemBits_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    const struct
    {
        const char *name;
        int byte, bit;
    } items[13] = {
        {"Advanced Lasers", 89, 2},         {"Advanced Missiles", 89, 3},
        {"Seeker Missiles", 89, 4},         {"Advanced Proton Torpedoes", 89, 5},
        {"Seeker Proton Torpedoes", 89, 6}, {"Seeker Cluster Missiles", 89, 7},
        {"Advanced Bombs", 90, 0},          {"Advanced Shield", 90, 1},
        {"Millennium Falcon", 90, 2},       {"TIE-Interceptor", 90, 3},
        {"Bronze Plated Insignia", 90, 5},  {"Silver Plated Insignia", 90, 6},
        {"Gold Plated Insignia", 90, 7},
    };
    for (int i = 0; i < 13; ++i)
        QTest::addRow("%d %s", i, items[i].name) << i << items[i].byte << items[i].bit;
}

void TestProfileLayout::itemBits()
{
    QFETCH(int, flag);
    QFETCH(int, byte);
    QFETCH(int, bit);
    PlayerProfile p;
    p.ItemFlags[std::size_t(flag)] = 1;
    Image bytes{};
    encodeProfile(p, bytes);
    QCOMPARE(int(bytes[89]), byte == 89 ? 1 << bit : 0);
    QCOMPARE(int(bytes[90]), byte == 90 ? 1 << bit : 0);

    PlayerProfile back;
    decodeProfile(bytes, back);
    QCOMPARE(back.ItemFlags, p.ItemFlags);
}

// Bits the editor does not show read as if clear and survive every write.
void TestProfileLayout::unshownBits()
{
    Image withBits{};
    withBits[89] = 0x03;
    withBits[90] = 0x10;
    withBits[160] = 0xF8;
    PlayerProfile read;
    decodeProfile(withBits, read);
    PlayerProfile blank;
    blank.PilotName.length = 19;
    QVERIFY(read == blank);

    PlayerProfile all;
    all.Passcodes.fill(1);
    all.ItemFlags.fill(1);
    Image bytes = withBits;
    encodeProfile(all, bytes);
    QCOMPARE(int(bytes[89]), 0xFF);
    QCOMPARE(int(bytes[90]), 0xFF);
    QCOMPARE(int(bytes[160]), 0xFF);

    PlayerProfile none;
    encodeProfile(none, bytes);
    QCOMPARE(int(bytes[89]), 0x03);
    QCOMPARE(int(bytes[90]), 0x10);
    QCOMPARE(int(bytes[160]), 0xF8);
    QCOMPARE(int(packItemByte89(all.ItemFlags)), 0xFC);
    QCOMPARE(int(packItemByte90(all.ItemFlags)), 0xEF);
    QCOMPARE(int(packPasscodeByte(4, all.Passcodes)), 0x07);
}

void TestProfileLayout::allBitsSet()
{
    Image bytes;
    bytes.fill(0xFF);
    PlayerProfile p;
    decodeProfile(bytes, p);
    for (auto m : p.Medals)
        QCOMPARE(int(m), 3);
    for (auto c : p.Passcodes)
        QCOMPARE(int(c), 1);
    for (auto f : p.ItemFlags)
        QCOMPARE(int(f), 1);
    QCOMPARE(int(p.Rank), 255);
    QCOMPARE(int(p.PilotName.length), 19);
    QCOMPARE(int(p.PilotName.chars[0]), 255);
}

void TestProfileLayout::encodeTouchesOnlyEditableBytes()
{
    Image bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 37 + 11);
    const Image before = bytes;
    PlayerProfile p;
    p.Rank = 200;
    p.HighestMission = 19;
    p.Medals.fill(2);
    p.Passcodes.fill(1);
    p.ItemFlags.fill(1);
    p.PilotName.chars.fill('X'); // never written
    encodeProfile(p, bytes);
    const std::set<std::size_t> editable = {49, 50, 83,  84,  85,  86,  87,
                                            89, 90, 156, 157, 158, 159, 160};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!editable.count(i))
            QVERIFY2(bytes[i] == before[i], qPrintable(QStringLiteral("byte %1").arg(i)));
    }
    QCOMPARE(int(bytes[49]), 200);
    QCOMPARE(int(bytes[50]), 19);
    for (int b = 83; b <= 87; ++b)
        QCOMPARE(int(bytes[std::size_t(b)]), 0xAA);

    PlayerProfile back;
    decodeProfile(bytes, back);
    QCOMPARE(back.Medals, p.Medals);
    QCOMPARE(back.Passcodes, p.Passcodes);
    QCOMPARE(back.ItemFlags, p.ItemFlags);
}

QTEST_GUILESS_MAIN(TestProfileLayout)
#include "tst_profilelayout.moc"
