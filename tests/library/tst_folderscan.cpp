// The folder scan: wildcards matched as on the game's platform, matching entries in name order,
// and a missing folder that lists nothing.

#include "library/FolderScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace veltrix;

namespace {

// Raw bytes as the name, so that names in no valid encoding can be made too.
void touch(const QTemporaryDir &dir, const QByteArray &name)
{
    // The stream is a temporary that lives for this one statement: opening it creates the file,
    // and its destruction closes it, so an empty file is in place before any scan runs.
    std::ofstream(QFile::encodeName(dir.path()).toStdString() + '/' + name.toStdString());
}

// Names stay bytes for the comparison. Decoded to QString, the byte 0xFF would become a
// replacement character, and the test could no longer tell whether the scan returned the name
// unaltered.
QByteArrayList bytesOf(const std::vector<std::string> &names)
{
    QByteArrayList out;
    for (const std::string &name : names)
        out << QByteArray::fromStdString(name);
    return out;
}

} // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name without
// the suffix once for each row it added.
class TestFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void matchesWildcards_data();
    void matchesWildcards();
    void listsMatchingEntriesInNameOrder();
    void missingFolderIsEmpty_data();
    void missingFolderIsEmpty();
};

void TestFolderScan::matchesWildcards_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("matches");
    // Two question marks ask for exactly two characters between "Player_" and ".sav": "01" fits,
    // "1" is too short and "100" too long.
    const QByteArray profile = "Player_??.sav";
    QTest::newRow("profile") << profile << QByteArray("Player_01.sav") << true;
    QTest::newRow("other case") << profile << QByteArray("pLAYER_0a.SAV") << true;
    QTest::newRow("one character short") << profile << QByteArray("Player_1.sav") << false;
    QTest::newRow("one character over") << profile << QByteArray("Player_100.sav") << false;
    // The pattern has to cover the whole name; here ".bak" is left over once ".sav" has matched.
    QTest::newRow("longer extension") << profile << QByteArray("Player_01.sav.bak") << false;
    QTest::newRow("backup") << profile << QByteArray("Player_01.prv") << false;
    // Each C3 A9 pair is one character in UTF-8, so these four bytes fill the two question marks.
    // Matching byte by byte would reject the name.
    QTest::newRow("two-byte characters count once")
        << profile << QByteArray("Player_\xC3\xA9\xC3\xA9.sav") << true;
    QTest::newRow("a three-byte character is one")
        << profile << QByteArray("Player_\xE2\x82\xAC.sav") << false;
    // Counted in UTF-16 units this name would have three between "_" and ".", since the four-byte
    // character takes two. The literal is split because a hex escape would otherwise take in the
    // "1" as another digit.
    QTest::newRow("a four-byte character and a digit") << profile
                                                       << QByteArray("Player_\xF0\x9F\x8E\xAE"
                                                                     "1.sav")
                                                       << true;
    QTest::newRow("a byte of no encoding is one character") << profile
                                                            << QByteArray("Player_\xFF"
                                                                          "1.sav")
                                                            << true;
    QTest::newRow("case beyond ASCII")
        << QByteArray("caf\xC3\xA9") << QByteArray("CAF\xC3\x89") << true;
    QTest::newRow("star, empty run") << QByteArray("*.sav") << QByteArray(".sav") << true;
    // The last star has to reach past the final "b": with "X" for the first star, the second takes
    // "YbZ" before "c" fits.
    QTest::newRow("stars with backtracking")
        << QByteArray("a*b*c") << QByteArray("aXbYbZc") << true;
    QTest::newRow("star, wrong end") << QByteArray("a*b") << QByteArray("abx") << false;
    QTest::newRow("star and question mark") << QByteArray("*?") << QByteArray("") << false;
    QTest::newRow("empty pattern") << QByteArray("") << QByteArray("") << true;
}

void TestFolderScan::matchesWildcards()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, name);
    QFETCH(bool, matches);
    QCOMPARE(matchesWildcard(pattern.toStdString(), name.toStdString()), matches);
}

void TestFolderScan::listsMatchingEntriesInNameOrder()
{
    QTemporaryDir dir;
    // Created out of order, so that the expected order has to come from the scan's own sorting.
    for (const char *name :
         {"player_03.SAV", "Player_0_.sav", "PLAYER_02.sav", "Player_0B.sav", "Player_01.sav",
          "Player_0a.sav",
          "Player_\xC3\xA9"
          "1.sav",
          "Player_1.sav", "Player_100.sav", "Player_01.sav.bak", "Player_01.prv", "readme.txt",
          "Player_\xFF"
          "2.sav"})
        touch(dir, name);
    // A folder and a link to nothing are listed as well: the scan goes by the name alone, so
    // filtering by file type or following links would lose these two entries.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Player_07.sav")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                        dir.filePath(QStringLiteral("Player_08.sav"))));

    // Upper-case order, as the game's platform lists: digits, then letters, then "_", then
    // letters beyond ASCII; a byte of no encoding after all of them.
    const QByteArrayList expected = {"Player_01.sav",
                                     "PLAYER_02.sav",
                                     "player_03.SAV",
                                     "Player_07.sav",
                                     "Player_08.sav",
                                     "Player_0a.sav",
                                     "Player_0B.sav",
                                     "Player_0_.sav",
                                     "Player_\xC3\xA9"
                                     "1.sav",
                                     "Player_\xFF"
                                     "2.sav"};
    // The direction of the case folding shows in "_" (0x5F), which lies between "B" (0x42) and "b"
    // (0x62). Folded to lower case, Player_0_.sav would come before Player_0a.sav instead of after
    // Player_0B.sav.
    QCOMPARE(bytesOf(scanFolder(QFile::encodeName(dir.path()).toStdString())), expected);
}

void TestFolderScan::missingFolderIsEmpty_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing") << QStringLiteral("gone");
    QTest::newRow("a file, not a folder") << QStringLiteral("Player_01.sav");
}

void TestFolderScan::missingFolderIsEmpty()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    // Makes the second row's path exist as a plain file, while "gone" is never created. Both must
    // give an empty list, not an exception.
    touch(dir, "Player_01.sav");
    QVERIFY(scanFolder(dir.filePath(folder).toStdString()).empty());
}

QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
