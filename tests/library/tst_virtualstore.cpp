// Where Windows keeps the game's profiles for a user when the game lies in a protected folder:
// the user's VirtualStore copy, and how the profile folder and its listing follow from it. Pure
// logic on Windows paths, with the folders' contents made up: the same on every host.

#include "library/ProfileFolder.h"
#include "library/ProfilePaths.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

VirtualStoreEnvironment windows64()
{
    return {"C:\\Users\\J\u00f6rg\\AppData\\Local", "C:\\Program Files", "C:\\Program Files (x86)",
            "C:\\Windows"};
}

std::string text(const QString &s)
{
    return s.toStdString();
}

std::string backslashed(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Folders by name, whatever separators the path was built with.
struct FakeFolders
{
    std::map<std::string, std::vector<std::string>> names;
    std::vector<std::string> operator()(const std::string &folder) const
    {
        const auto it = names.find(backslashed(folder));
        return it == names.end() ? std::vector<std::string>{} : it->second;
    }
};

RegistryReader installedAt(const std::string &installPath)
{
    return [installPath](const std::string &, const std::string &) {
        RegistryLookup found;
        found.keyFound = true;
        found.value = installPath;
        found.source = "the Windows registry (32-bit view)";
        return found;
    };
}

std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &s : list)
        out.push_back(text(s));
    return out;
}

} // namespace

class TestVirtualStore : public QObject
{
    Q_OBJECT

private slots:
    void copyOfAPath_data();
    void copyOfAPath();
    void folderAndListing_data();
    void folderAndListing();
};

void TestVirtualStore::copyOfAPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("environment"); // LOCALAPPDATA, ProgramFiles, (x86), SystemRoot
    QTest::addColumn<QString>("copy");            // empty: none
    QTest::addColumn<QString>("protectedFolder");

    const QString local = u"C:\\Users\\J\u00f6rg\\AppData\\Local"_s;
    const QStringList usual{local, u"C:\\Program Files"_s, u"C:\\Program Files (x86)"_s,
                            u"C:\\Windows"_s};
    QTest::newRow("Program Files (x86)")
        << u"C:\\Program Files (x86)\\Halvorn"_s << usual
        << local + u"\\VirtualStore\\Program Files (x86)\\Halvorn"_s
        << u"C:\\Program Files (x86)"_s;
    QTest::newRow("Program Files")
        << u"C:\\Program Files\\Halvorn\\PlayerProfiles"_s << usual
        << local + u"\\VirtualStore\\Program Files\\Halvorn\\PlayerProfiles"_s
        << u"C:\\Program Files"_s;
    QTest::newRow("Windows") << u"C:\\Windows\\Halvorn"_s << usual
                             << local + u"\\VirtualStore\\Windows\\Halvorn"_s << u"C:\\Windows"_s;
    QTest::newRow("the protected folder itself")
        << u"C:\\Program Files (x86)"_s << usual << local + u"\\VirtualStore\\Program Files (x86)"_s
        << u"C:\\Program Files (x86)"_s;
    QTest::newRow("elsewhere") << u"C:\\Games\\Halvorn"_s << usual << QString() << QString();
    QTest::newRow("a neighbour with a longer name")
        << u"C:\\Program Files (x86) old\\Halvorn"_s << usual << QString() << QString();
    QTest::newRow("another drive")
        << u"D:\\Program Files (x86)\\Halvorn"_s << usual << QString() << QString();
    QTest::newRow("other case, the path's spelling kept")
        << u"c:\\PROGRAM FILES (X86)\\Halv\u00d6rn"_s << usual
        << local + u"\\VirtualStore\\PROGRAM FILES (X86)\\Halv\u00d6rn"_s
        << u"C:\\Program Files (x86)"_s;
    QTest::newRow("forward slashes") << u"C:/Program Files (x86)/Halvorn/"_s << usual
                                     << local + u"\\VirtualStore\\Program Files (x86)\\Halvorn"_s
                                     << u"C:\\Program Files (x86)"_s;
    QTest::newRow("folders as the environment names them")
        << u"E:\\Apps32\\Halvorn"_s
        << QStringList{u"E:\\Local\\"_s, u"E:\\Apps"_s, u"E:\\Apps32\\"_s, u"E:\\WinNT"_s}
        << u"E:\\Local\\VirtualStore\\Apps32\\Halvorn"_s << u"E:\\Apps32\\"_s;
    QTest::newRow("the usual names only when the environment has none")
        << u"C:\\Program Files (x86)\\Halvorn"_s
        << QStringList{local, u"E:\\Apps"_s, u"E:\\Apps32"_s, u"E:\\WinNT"_s} << QString()
        << QString();
    QTest::newRow("usual names on drive C")
        << u"C:\\Windows\\Halvorn"_s << QStringList{local, QString(), QString(), QString()}
        << local + u"\\VirtualStore\\Windows\\Halvorn"_s << u"C:\\Windows"_s;
    QTest::newRow("no LOCALAPPDATA") << u"C:\\Program Files (x86)\\Halvorn"_s
                                     << QStringList{QString(), u"C:\\Program Files"_s,
                                                    u"C:\\Program Files (x86)"_s, u"C:\\Windows"_s}
                                     << QString() << QString();
    QTest::newRow("a share") << u"\\\\server\\Program Files (x86)\\Halvorn"_s << usual << QString()
                             << QString();
    QTest::newRow("no drive") << u"\\Program Files (x86)\\Halvorn"_s << usual << QString()
                              << QString();
    // Windows resolves "." and ".." before it looks where a path lies.
    QTest::newRow("out of a protected folder with ..")
        << u"C:\\Program Files (x86)\\..\\Games\\Halvorn"_s << usual << QString() << QString();
    QTest::newRow("into a protected folder with ..")
        << u"C:\\Games\\..\\Program Files (x86)\\.\\Halvorn"_s << usual
        << local + u"\\VirtualStore\\Program Files (x86)\\Halvorn"_s
        << u"C:\\Program Files (x86)"_s;
    QTest::newRow("a protected folder named with .. and trailing dots")
        << u"C:\\Program Files (x86)\\Halvorn\\PlayerProfiles. "_s
        << QStringList{local, u"C:\\Program Files"_s, u"C:\\Apps\\..\\Program Files (x86)"_s,
                       u"C:\\Windows"_s}
        << local + u"\\VirtualStore\\Program Files (x86)\\Halvorn\\PlayerProfiles"_s
        << u"C:\\Apps\\..\\Program Files (x86)"_s;
}

void TestVirtualStore::copyOfAPath()
{
    QFETCH(QString, path);
    QFETCH(QStringList, environment);
    QFETCH(QString, copy);
    QFETCH(QString, protectedFolder);
    const VirtualStoreEnvironment env{text(environment[0]), text(environment[1]),
                                      text(environment[2]), text(environment[3])};
    const auto found = virtualStoreCopy(text(path), env);
    QCOMPARE(found.has_value(), !copy.isEmpty());
    if (found) {
        QCOMPARE(QString::fromStdString(found->path), copy);
        QCOMPARE(QString::fromStdString(found->protectedFolder), protectedFolder);
    }
}

void TestVirtualStore::folderAndListing_data()
{
    QTest::addColumn<QString>("installPath");
    QTest::addColumn<QStringList>("inCopy");     // the names in the VirtualStore copy
    QTest::addColumn<QStringList>("inOriginal"); // the names below the install path
    QTest::addColumn<bool>("copyChosen");
    QTest::addColumn<QStringList>("listed"); // name, then "copy" or "original"

    const QString x86 = u"C:\\Program Files (x86)\\Halvorn"_s;
    QTest::newRow("copy with profiles wins, the original's others listed too")
        << x86 << QStringList{u"Player_01.sav"_s, u"Player_03.sav"_s}
        << QStringList{u"Player_01.sav"_s, u"Player_02.sav"_s} << true
        << QStringList{u"Player_01.sav"_s, u"copy"_s,          u"Player_02.sav"_s,
                       u"original"_s,      u"Player_03.sav"_s, u"copy"_s};
    QTest::newRow("same name in another case: the copy's")
        << x86 << QStringList{u"PLAYER_01.SAV"_s} << QStringList{u"Player_01.sav"_s} << true
        << QStringList{u"PLAYER_01.SAV"_s, u"copy"_s};
    QTest::newRow("Program Files")
        << u"C:\\Program Files\\Halvorn"_s << QStringList{u"Player_07.sav"_s} << QStringList()
        << true << QStringList{u"Player_07.sav"_s, u"copy"_s};
    QTest::newRow("Windows folder")
        << u"c:\\windows\\Halvorn"_s << QStringList{u"Player_07.sav"_s} << QStringList() << true
        << QStringList{u"Player_07.sav"_s, u"copy"_s};
    QTest::newRow("copy without profiles: the original")
        << x86 << QStringList() << QStringList{u"Player_01.sav"_s} << false
        << QStringList{u"Player_01.sav"_s, u"original"_s};
    QTest::newRow("elsewhere: no copy looked at")
        << u"C:\\Games\\Halvorn"_s << QStringList{u"Player_09.sav"_s}
        << QStringList{u"Player_01.sav"_s} << false
        << QStringList{u"Player_01.sav"_s, u"original"_s};
}

void TestVirtualStore::folderAndListing()
{
    QFETCH(QString, installPath);
    QFETCH(QStringList, inCopy);
    QFETCH(QStringList, inOriginal);
    QFETCH(bool, copyChosen);
    QFETCH(QStringList, listed);

    const std::string install = text(installPath);
    const std::string original = profilePath(install, kProfileFolderName);
    // Where the copy would be, had Windows made one: "C:" left out.
    const std::string copy = windows64().localAppData + "\\VirtualStore" +
                             backslashed(profilePath(install, kProfileFolderName)).substr(2);
    FakeFolders folders;
    folders.names[backslashed(original)] = toStd(inOriginal);
    folders.names[copy] = toStd(inCopy);

    const FoundProfileFolder found =
        findProfileFolder(installedAt(install), windows64(), std::cref(folders));
    const std::string &explanation = found.explanation;
    QCOMPARE(QString::fromStdString(found.folder),
             QString::fromStdString(copyChosen ? copy : original));
    QCOMPARE(QString::fromStdString(found.originalFolder),
             copyChosen ? QString::fromStdString(original) : QString());
    QVERIFY2(QString::fromStdString(explanation)
                 .endsWith(u"\nProfile folder: "_s + QString::fromStdString(found.folder)),
             explanation.c_str());
    const bool protectedFolder = !installPath.startsWith(u"C:\\Games"_s);
    QCOMPARE(QString::fromStdString(found.virtualStoreFolder),
             protectedFolder ? QString::fromStdString(copy) : QString());
    if (copyChosen)
        QVERIFY2(explanation.find("Profiles in VirtualStore: " + copy) != std::string::npos &&
                     explanation.find("Windows redirects the game's writes there") !=
                         std::string::npos,
                 explanation.c_str());
    else if (protectedFolder)
        QVERIFY2(explanation.find(copy + " holds no profile") != std::string::npos,
                 explanation.c_str());
    else
        QVERIFY2(explanation.find("VirtualStore") == std::string::npos, explanation.c_str());

    QStringList got;
    for (const ListedProfile &profile : listProfiles(found, std::cref(folders))) {
        got << QString::fromStdString(profile.name);
        QVERIFY(profile.folder == copy || profile.folder == original);
        got << (profile.folder == copy ? u"copy"_s : u"original"_s);
    }
    QCOMPARE(got, listed);

    // Without the environment of a Windows session (on Linux, or with no LOCALAPPDATA) the
    // folder is the original, as before.
    const FoundProfileFolder plain =
        findProfileFolder(installedAt(install), VirtualStoreEnvironment{}, std::cref(folders));
    QCOMPARE(QString::fromStdString(plain.folder), QString::fromStdString(original));
    QVERIFY(plain.virtualStoreFolder.empty() && plain.originalFolder.empty());
}

QTEST_GUILESS_MAIN(TestVirtualStore)
#include "tst_virtualstore.moc"
