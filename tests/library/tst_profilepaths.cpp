// The profile paths in the host's style: joining folder and name, splitting a chosen file name,
// and the backup's name.

#include "library/ProfilePaths.h"

#include <QTest>

using namespace veltrix;

namespace {

// The path functions take byte strings; toStdString encodes the text as UTF-8.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

// Lets Qt Test keep the enum in a data column and fetch it again. It specialises a Qt template, so
// it has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(veltrix::PathStyle)

class TestProfilePaths : public QObject
{
    Q_OBJECT

private slots:
    void hostStyle();
    void profilePathJoins_data();
    void profilePathJoins();
    void splitsChosenFileName_data();
    void splitsChosenFileName();
    void namesTheBackup_data();
    void namesTheBackup();
};

// The one test that depends on the host. The others pass the style explicitly, so the rules for
// both platforms are checked wherever the tests run.
void TestProfilePaths::hostStyle()
{
#ifdef Q_OS_WIN
    QCOMPARE(separatorOf(kHostPathStyle), '\\');
#else
    QCOMPARE(separatorOf(kHostPathStyle), '/');
    // Called without a style, to check that the default is the host's.
    QCOMPARE(QString::fromStdString(profilePath("", "PlayerProfiles")),
             QStringLiteral("/PlayerProfiles"));
#endif
}

// The join puts one separator between folder and name, unless the folder already ends in one of
// its style.
void TestProfilePaths::profilePathJoins_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    const PathStyle posix = PathStyle::Posix;
    const PathStyle windows = PathStyle::Windows;
    QTest::newRow("posix folder") << posix << QStringLiteral("/home/u/PlayerProfiles")
                                  << QStringLiteral("Player_01.sav")
                                  << QStringLiteral("/home/u/PlayerProfiles/Player_01.sav");
    // An empty folder still gets the separator, so the result is a path from the root and not a
    // relative one.
    QTest::newRow("posix, no folder") << posix << QString() << QStringLiteral("PlayerProfiles")
                                      << QStringLiteral("/PlayerProfiles");
    QTest::newRow("posix root") << posix << QStringLiteral("/") << QStringLiteral("a.sav")
                                << QStringLiteral("/a.sav");
    QTest::newRow("windows folder")
        << windows << QStringLiteral("D:\\Game") << QStringLiteral("PlayerProfiles")
        << QStringLiteral("D:\\Game\\PlayerProfiles");
    QTest::newRow("windows, no folder") << windows << QString() << QStringLiteral("PlayerProfiles")
                                        << QStringLiteral("\\PlayerProfiles");
    QTest::newRow("windows drive root") << windows << QStringLiteral("C:\\")
                                        << QStringLiteral("a.sav") << QStringLiteral("C:\\a.sav");
    QTest::newRow("posix: a backslash is no separator")
        << posix << QStringLiteral("/a\\b") << QStringLiteral("c") << QStringLiteral("/a\\b/c");
}

void TestProfilePaths::profilePathJoins()
{
    QFETCH(PathStyle, style);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(profilePath(utf8(folder), utf8(name), style)), path);
}

// The cut is at the last separator, which goes to neither part. It stays with the folder where
// dropping it would change the meaning, as for a root.
void TestProfilePaths::splitsChosenFileName_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    const PathStyle posix = PathStyle::Posix;
    const PathStyle windows = PathStyle::Windows;
    QTest::newRow("posix file") << posix << QStringLiteral("/home/u/p/Player_01.sav")
                                << QStringLiteral("/home/u/p") << QStringLiteral("Player_01.sav");
    // Without its separator the folder would be empty, the same answer as for a bare name.
    QTest::newRow("posix file in the root")
        << posix << QStringLiteral("/Player_01.sav") << QStringLiteral("/")
        << QStringLiteral("Player_01.sav");
    // Another separator stands before the last one, so both are kept: "/a//" and "x.sav". Joining
    // them again adds none and gives back the chosen name.
    QTest::newRow("posix doubled separator is kept")
        << posix << QStringLiteral("/a//x.sav") << QStringLiteral("/a//")
        << QStringLiteral("x.sav");
    QTest::newRow("posix bare name")
        << posix << QStringLiteral("x.sav") << QString() << QStringLiteral("x.sav");
    // Only "/" separates here, so the cut comes after "/g" and the rest, "C:\x.sav", is one name.
    QTest::newRow("posix: \":\" and \"\\\" are name characters")
        << posix << QStringLiteral("/g/C:\\x.sav") << QStringLiteral("/g")
        << QStringLiteral("C:\\x.sav");
    QTest::newRow("windows file") << windows << QStringLiteral("C:\\Games\\Player_01.sav")
                                  << QStringLiteral("C:\\Games") << QStringLiteral("Player_01.sav");
    // "C:" alone would mean the current folder on that drive, not its root.
    QTest::newRow("windows drive root keeps its separator")
        << windows << QStringLiteral("C:\\Player_01.sav") << QStringLiteral("C:\\")
        << QStringLiteral("Player_01.sav");
    // The colon ends the folder part although no separator follows it, and it stays with the
    // folder.
    QTest::newRow("windows drive without separator")
        << windows << QStringLiteral("C:x.sav") << QStringLiteral("C:") << QStringLiteral("x.sav");
    QTest::newRow("windows network share")
        << windows << QStringLiteral("\\\\srv\\share\\x.sav") << QStringLiteral("\\\\srv\\share")
        << QStringLiteral("x.sav");
    QTest::newRow("windows root of the current drive")
        << windows << QStringLiteral("\\x.sav") << QStringLiteral("\\") << QStringLiteral("x.sav");
    // Windows accepts both slashes as separators; the folder comes back as written, not converted
    // to backslashes.
    QTest::newRow("windows forward slashes")
        << windows << QStringLiteral("C:/Games/x.sav") << QStringLiteral("C:/Games")
        << QStringLiteral("x.sav");
}

void TestProfilePaths::splitsChosenFileName()
{
    QFETCH(PathStyle, style);
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(folderPart(utf8(fileName), style)), folder);
    QCOMPARE(QString::fromStdString(namePart(utf8(fileName), style)), name);
}

// The part from the last dot on is replaced by ".prv", provided the dot belongs to the file name;
// otherwise ".prv" is appended.
void TestProfilePaths::namesTheBackup_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("backup");
    const PathStyle posix = PathStyle::Posix;
    const PathStyle windows = PathStyle::Windows;
    QTest::newRow("profile") << posix << QStringLiteral("/p/Player_01.sav")
                             << QStringLiteral("/p/Player_01.prv");
    // The last dot comes before the separator, so the name "Player" has no extension. Replacing
    // from that dot would give "a.prv", a file in another folder.
    QTest::newRow("no extension, dot in the folder")
        << posix << QStringLiteral("a.b/Player") << QStringLiteral("a.b/Player.prv");
    QTest::newRow("last extension only")
        << posix << QStringLiteral("/p/x.tar.gz") << QStringLiteral("/p/x.tar.prv");
    // Profile and backup are then the same path, so code that copies one to the other has to
    // expect a copy onto itself.
    QTest::newRow("a backup is its own backup")
        << posix << QStringLiteral("/p/Player_01.prv") << QStringLiteral("/p/Player_01.prv");
    QTest::newRow("name that is all extension")
        << posix << QStringLiteral("/p/.sav") << QStringLiteral("/p/.prv");
    // The dot counts as an empty extension and is replaced along with it, so it is not doubled.
    QTest::newRow("final dot") << posix << QStringLiteral("/p/Player.")
                               << QStringLiteral("/p/Player.prv");
    QTest::newRow("posix: \":\" belongs to the extension")
        << posix << QStringLiteral("/p/a.b:c") << QStringLiteral("/p/a.prv");
    QTest::newRow("windows profile") << windows << QStringLiteral("C:\\p\\Player_01.sav")
                                     << QStringLiteral("C:\\p\\Player_01.prv");
    QTest::newRow("windows, dot in the folder")
        << windows << QStringLiteral("C:\\a.b\\Player") << QStringLiteral("C:\\a.b\\Player.prv");
    // On Windows a colon ends the search for a dot as a separator does: "c" has no extension, and
    // ".prv" is appended. The Posix row above takes ".b:c" as the extension and drops all of it.
    QTest::newRow("windows, \":\" ends the extension")
        << windows << QStringLiteral("a.b:c") << QStringLiteral("a.b:c.prv");
    // The counterpart of the Windows row before the last: with the backslash an ordinary
    // character, ".b\Player" is all extension and only "a" remains.
    QTest::newRow("posix, \"\\\" is part of a name")
        << posix << QStringLiteral("a.b\\Player") << QStringLiteral("a.prv");
}

void TestProfilePaths::namesTheBackup()
{
    QFETCH(PathStyle, style);
    QFETCH(QString, path);
    QFETCH(QString, backup);
    QCOMPARE(QString::fromStdString(backupPath(utf8(path), style)), backup);
}

QTEST_GUILESS_MAIN(TestProfilePaths)
#include "tst_profilepaths.moc"
