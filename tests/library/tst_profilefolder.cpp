// Finding the profile folder: from the registry's answer, on a type error, and through a Wine
// prefix's system.reg to the folder on the host.

#include "library/ProfileFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrix;

namespace {

// A failed check in here returns from this helper only: the test is marked as failed, but its
// caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a QFile for writing does not create missing folders, so the parents have to be made
    // first.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A reader that answers like a registry would, and records what it was asked.
struct FakeRegistry
{
    RegistryLookup answer;
    // A pointer, so that the const call operator can append to it and copies of the reader still
    // fill the test's own list. The list must outlive the reader.
    QStringList *asked;
    RegistryLookup operator()(const std::string &key, const std::string &valueName) const
    {
        *asked << QString::fromStdString(key) << QString::fromStdString(valueName);
        return answer;
    }
};

// An answer with the key and a value found in the 32-bit branch; tests change its fields to get
// the other cases.
RegistryLookup windowsAnswer(const char *value)
{
    RegistryLookup found;
    found.keyFound = true;
    found.value = value;
    found.source = "the Windows registry (32-bit view)";
    found.keyPath = "Software\\Wow6432Node\\Morvane Entertainment Company LLC\\Halvorn\\v1.0";
    found.branch = RegistryBranch::Wow6432Node;
    return found;
}

} // namespace

// The first two tests hand the search a made-up reader, so no real registry is asked. The last one
// runs the real reader on a prefix built in a temporary folder.
class TestProfileFolder : public QObject
{
    Q_OBJECT

private slots:
    void folderFromTheLookUp_data();
    void folderFromTheLookUp();
    void typeErrorEndsTheSearch();
    void folderInAWinePrefix();
};

void TestProfileFolder::folderFromTheLookUp_data()
{
    QTest::addColumn<bool>("keyFound");
    QTest::addColumn<QString>("value"); // null: none
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("explanation"); // the start of it

    // Without a key the message names the path without Wow6432Node and lists the places searched.
    // The folder is still formed, from an empty install path: "" and "PlayerProfiles" join to
    // "/PlayerProfiles".
    QTest::newRow("no key") << false << QString() << QStringLiteral("/PlayerProfiles")
                            << QStringLiteral("The registry has no key HKEY_LOCAL_MACHINE\\Software"
                                              "\\Morvane Entertainment Company LLC\\Halvorn\\v1.0."
                                              " Looked in:\n  /h/.wine/system.reg: no such file");
    QTest::newRow("no value") << true << QString() << QStringLiteral("/PlayerProfiles")
                              << QStringLiteral("The key HKEY_LOCAL_MACHINE\\Software\\Wow6432Node"
                                                "\\Morvane Entertainment Company LLC\\Halvorn\\v1.0"
                                                " in the Windows registry (32-bit view) "
                                                "(Wow6432Node branch) has no value \"Install "
                                                "Path\".");
    // fromLatin1 gives an empty string that is not null, which sets this row apart from "no
    // value": the value exists, so the explanation quotes it instead of reporting it absent.
    QTest::newRow("empty value") << true << QString::fromLatin1("")
                                 << QStringLiteral("/PlayerProfiles")
                                 << QStringLiteral("Install path \"\"");
    QTest::newRow("value outside any prefix")
        << true << QStringLiteral("/opt/halvorn") << QStringLiteral("/opt/halvorn/PlayerProfiles")
        << QStringLiteral("Install path \"/opt/halvorn\" from HKEY_LOCAL_MACHINE\\Software\\"
                          "Wow6432Node\\Morvane Entertainment Company LLC\\Halvorn\\v1.0 in the "
                          "Windows registry (32-bit view) (Wow6432Node branch).");
    // The separator already there is not doubled in the profile folder, while the install path is
    // reported with it, just as it was read.
    QTest::newRow("value ending in a separator")
        << true << QStringLiteral("/opt/halvorn/") << QStringLiteral("/opt/halvorn/PlayerProfiles")
        << QStringLiteral("Install path");
}

void TestProfileFolder::folderFromTheLookUp()
{
    QFETCH(bool, keyFound);
    QFETCH(QString, value);
    QFETCH(QString, folder);
    QFETCH(QString, explanation);

    RegistryLookup answer = windowsAnswer("");
    answer.keyFound = keyFound;
    // Cleared so that a null column leaves the optional without a value; an empty string in it
    // would count as a value found.
    answer.value.reset();
    if (!value.isNull())
        answer.value = value.toStdString();
    if (!keyFound) {
        // A failed look-up has no source, key path or branch either, so the whole answer is reset
        // and only the searched places are filled in.
        answer = {};
        answer.searched = {"/h/.wine/system.reg: no such file"};
    }
    QStringList asked;
    const FoundProfileFolder found = findProfileFolder(FakeRegistry{answer, &asked});
    // Exactly one look-up is expected: the reader adds two strings for each call, so a second call
    // would make four. The key is asked for with a leading backslash and without Wow6432Node.
    QCOMPARE(asked, (QStringList{QStringLiteral("\\Software\\Morvane Entertainment Company LLC\\"
                                                "Halvorn\\v1.0"),
                                 QStringLiteral("Install Path")}));
    QCOMPARE(QString::fromStdString(found.folder), folder);
    QCOMPARE(QString::fromStdString(found.installPath), value.isNull() ? QString() : value);
    const QString text = QString::fromStdString(found.explanation);
    QVERIFY2(text.startsWith(explanation), found.explanation.c_str());
    // The explanation has to close with the folder line, whatever reason came before it.
    QVERIFY2(text.endsWith(QStringLiteral("\nProfile folder: ") + folder),
             found.explanation.c_str());
}

void TestProfileFolder::typeErrorEndsTheSearch()
{
    const RegistryReader failing = [](const std::string &key,
                                      const std::string &valueName) -> RegistryLookup {
        throw RegistryTypeError(key, valueName, "REG_DWORD", "here");
    };
    // The error has to leave findProfileFolder; caught inside, it would turn into the fallback
    // folder and hide that the value has the wrong type.
    QVERIFY_THROWS_EXCEPTION(RegistryTypeError, (void)findProfileFolder(failing));
}

// The whole way from a prefix's system.reg: its drive link, and the profile folder found on the
// host whatever its case, as Wine would find it for the game.
void TestProfileFolder::folderInAWinePrefix()
{
    QTemporaryDir dir;
    // The expected paths are compared as text, so links in the temporary folder's own path are
    // resolved beforehand.
    const QString root = QDir(dir.path()).canonicalPath();
    const QString prefix = root + QStringLiteral("/home/.wine");
    // Raw strings keep the backslashes doubled in the file, as system.reg escapes them; read back,
    // the value is C:\Games\HALVORN.
    writeFile(prefix + QStringLiteral("/system.reg"),
              "WINE REGISTRY Version 2\n#arch=win64\n\n"
              R"([Software\\Wow6432Node\\Morvane Entertainment Company LLC\\Halvorn\\v1.0] 17)"
              "\n#time=1d\n"
              R"("Install Path"="C:\\Games\\HALVORN")"
              "\n");
    // The case differs on purpose from the registry's "Games\HALVORN" and from "PlayerProfiles",
    // so on a case-sensitive host only a search that ignores case finds these folders.
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/drive_c/games/Halvorn/playerprofiles")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    // The link's target is relative to dosdevices, as in a real prefix. The paths expected below
    // run through drive_c, so the link has to be resolved.
    QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));

    // Only the home folder is given; the prefix is then the .wine folder below it.
    const RegistryEnvironment environment{(root + QStringLiteral("/home")).toStdString(),
                                          std::nullopt};
    const FoundProfileFolder found =
        findProfileFolder([&](const std::string &key, const std::string &valueName) {
            // Binding the environment here keeps the look-up inside the temporary home, away from
            // the registry of whoever runs the test.
            return readMachineString(key, valueName, environment);
        });
    // The host's spelling is reported: "C:" leads to drive_c, "Games" to games and "HALVORN" to
    // Halvorn.
    QCOMPARE(QString::fromStdString(found.installPath),
             prefix + QStringLiteral("/drive_c/games/Halvorn"));
    QCOMPARE(QString::fromStdString(found.folder),
             prefix + QStringLiteral("/drive_c/games/Halvorn/playerprofiles"));
    QCOMPARE(QString::fromStdString(found.registry.prefix), prefix);
    const QString text = QString::fromStdString(found.explanation);
    QVERIFY2(text.contains(QStringLiteral("Install path \"C:\\Games\\HALVORN\" from "
                                          "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\")),
             found.explanation.c_str());
    QVERIFY2(text.contains(
                 QStringLiteral("In the prefix %1 that is %1/drive_c/games/Halvorn.").arg(prefix)),
             found.explanation.c_str());
}

QTEST_GUILESS_MAIN(TestProfileFolder)
#include "tst_profilefolder.moc"
