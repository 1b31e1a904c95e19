// The registry look-up in Wine prefixes: values of every type, expansion from the prefix's
// environment, unreadable files, and the order in which prefixes are tried.

#include "WineRegistryText.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

using namespace registrytext;

const QByteArray kWow =
    R"([Software\\Wow6432Node\\Morvane Entertainment Company LLC\\Halvorn\\v1.0] 1700000001)"
    "\n#time=1da0c3b1e2f4a11\n";
// Keys around ours, as a real prefix has them, with every form of value.
const QByteArray kOthers = R"([Software\\Classes\\.txt] 1700000000
#time=1da0c3b1e2f4a10
@="txtfile"
"Content Type"="text/plain"
"PerceivedType"=dword:00000001
"Blob"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff,00,11,22,33,44,55,66,\
  77,88,99
"Multi"=hex(7):41,00,00,00,00,00

)";

QByteArray registry(const QByteArray &body, const QByteArray &arch = "win32")
{
    return kHeader + "#arch=" + arch + "\n\n" + kOthers + body;
}

QByteArray withValue(const QByteArray &section, const QByteArray &data)
{
    return section + "\"Install Path\"=" + data + "\n";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A prefix whose registry has our key with `value`; "" gives the key without the value, "#" a
// registry without the key, "!" a damaged file.
void writePrefix(const QString &prefix, const QString &value)
{
    QByteArray file;
    if (value == QLatin1String("#"))
        file = registry({});
    else if (value == QLatin1String("!"))
        file = "WINE REGISTRY Versio";
    else if (value.isEmpty())
        file = registry(kKeyLine + "\"Version\"=\"1.0\"\n");
    else
        file = registry(withValue(kKeyLine, '"' + value.toUtf8().replace("\\", "\\\\") + '"'));
    writeFile(prefix + QStringLiteral("/system.reg"), file);
}

RegistryEnvironment environmentIn(const QTemporaryDir &dir)
{
    return {dir.filePath(QStringLiteral("home")).toStdString(), std::nullopt};
}

QString text(const std::optional<std::string> &value)
{
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void readsOneRegistryFile_data();
    void readsOneRegistryFile();
    void valueOfAnotherTypeIsAnError_data();
    void valueOfAnotherTypeIsAnError();
    void expandsFromThePrefixEnvironment_data();
    void expandsFromThePrefixEnvironment();
    void unreadableFileIsNoKey_data();
    void unreadableFileIsNoKey();
    void triesPrefixesInOrder_data();
    void triesPrefixesInOrder();
    void firstOfManyPrefixesWins_data();
    void firstOfManyPrefixesWins();
};

// The key in ~/.wine's system.reg, written in the many ways Wine writes and a user may edit.
void TestRegistry::readsOneRegistryFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("keyFound");
    QTest::addColumn<QString>("value"); // null: no value
    QTest::addColumn<int>("branch");

    const auto plain = [](const QByteArray &data) { return registry(withValue(kKeyLine, data)); };
    const QString games = QStringLiteral("C:\\Games\\Halvorn");
    const int plainBranch = int(RegistryBranch::Plain);
    const int wowBranch = int(RegistryBranch::Wow6432Node);

    QTest::newRow("plain branch") << plain(R"("C:\\Games\\Halvorn")") << true << games
                                  << plainBranch;
    QTest::newRow("Wow6432Node branch of a 64-bit prefix")
        << registry(withValue(kWow, R"("C:\\Games\\Halvorn")"), "win64") << true << games
        << wowBranch;
    QTest::newRow("both branches, 64-bit prefix: the 32-bit program's one")
        << registry(withValue(kKeyLine, R"("C:\\Plain")") + withValue(kWow, R"("C:\\Wow")"),
                    "win64")
        << true << QStringLiteral("C:\\Wow") << wowBranch;
    QTest::newRow("both branches, 32-bit prefix: the plain one")
        << registry(withValue(kWow, R"("C:\\Wow")") + withValue(kKeyLine, R"("C:\\Plain")")) << true
        << QStringLiteral("C:\\Plain") << plainBranch;
    QTest::newRow("key with no value")
        << registry(kKeyLine + "\"Version\"=\"1.0\"\n@=\"C:\\\\Default\"\n") << true << QString()
        << plainBranch;
    QTest::newRow("key known only through a key below it")
        << registry(withValue(
               R"([Software\\Morvane Entertainment Company LLC\\Halvorn\\v1.0\\Patches] 1)"
               "\n",
               R"("C:\\Patches")"))
        << true << QString() << plainBranch;
    QTest::newRow("no key") << registry({}) << false << QString() << plainBranch;
    QTest::newRow("a key whose name only starts like ours")
        << registry(withValue(R"([Software\\Morvane Entertainment Company LLC\\Halvorn\\v1.01] 1)"
                              "\n",
                              R"("C:\\Other")"))
        << false << QString() << plainBranch;
    QTest::newRow("key and value names in other case")
        << registry(R"([software\\MORVANE entertainment Company LLC\\halvorn\\V1.0] 1)"
                    "\n\"install PATH\"=\"C:\\\\Games\\\\Halvorn\"\n")
        << true << games << plainBranch;
    QTest::newRow("escapes: quotes, \\x with and without four digits, surrogate pair")
        << plain(R"("C:\\Caf\xe9 \x00e9a \"Q\" \x4e2d\xd83c\xdfae")") << true
        << QStringLiteral(u"C:\\Caf\u00e9 \u00e9a \"Q\" \u4e2d\U0001F3AE") << plainBranch;
    QTest::newRow("C and octal escapes; the text ends at a zero")
        << plain(R"("a\tb\101\0cut")") << true << QStringLiteral("a\tbA") << plainBranch;
    QTest::newRow("an unescaped byte from 128 up is Latin-1, as Wine reads it")
        << plain("\"Caf\xE9\"") << true << QStringLiteral(u"Caf\u00e9") << plainBranch;
    QTest::newRow("expandable string naming nothing the prefix sets, kept as it is")
        << plain(R"(str(2):"%ProgramFiles%\\Halvorn")") << true
        << QStringLiteral("%ProgramFiles%\\Halvorn") << plainBranch;
    QTest::newRow("str: form") << plain(R"(str:"C:\\Games\\Halvorn")") << true << games
                               << plainBranch;
    QTest::newRow("string without final zero, in hex over continuation lines")
        << plain("hex(1):43,00,3a,00,5c,00,\\\n  47,00,\\\n  61,00") << true
        << QStringLiteral("C:\\Ga") << plainBranch;
    QTest::newRow("continuation lines of other values before and after")
        << registry(kKeyLine + "\"A\"=hex:01,02,\\\n  03,04\n" + "\"Install Path\"=\"C:\\\\x\"\n" +
                    "\"B\"=hex(3):05,\\\n  06\n")
        << true << QStringLiteral("C:\\x") << plainBranch;
    QTest::newRow("the last of two definitions counts")
        << registry(withValue(kKeyLine, R"("C:\\Old")") + kOthers +
                    withValue(kKeyLine, R"("C:\\New")"))
        << true << QStringLiteral("C:\\New") << plainBranch;
    QTest::newRow("CRLF line ends")
        << plain(R"("C:\\Games\\Halvorn")").replace("\n", "\r\n") << true << games << plainBranch;
    QTest::newRow("unterminated string: the line is skipped")
        << plain(R"("C:\\Games)") << true << QString() << plainBranch;
    QTest::newRow("a value before any key belongs to none")
        << (kHeader + "\"Install Path\"=\"C:\\\\x\"\n") << false << QString() << plainBranch;
    QTest::newRow("key line without its bracket")
        << registry(withValue(R"([Software\\Morvane Entertainment Company LLC\\Halvorn\\v1.0 1)"
                              "\n",
                              R"("C:\\x")"))
        << false << QString() << plainBranch;
    QTest::newRow("damaged: not a Wine registry")
        << QByteArray("REGEDIT4\n\n") + kKeyLine + "\"Install Path\"=\"C:\\\\x\"\n"
        << false << QString() << plainBranch;
    QTest::newRow("damaged: cut in its first line")
        << QByteArray("WINE REGISTRY Vers") << false << QString() << plainBranch;
    QTest::newRow("damaged: empty") << QByteArray() << false << QString() << plainBranch;
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("damaged: binary noise after the first line")
        << kHeader + noise + "\n[\\" << false << QString() << plainBranch;
}

void TestRegistry::readsOneRegistryFile()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, keyFound);
    QFETCH(QString, value);
    QFETCH(int, branch);

    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("home/.wine"));
    writeFile(prefix + QStringLiteral("/system.reg"), file);
    const RegistryLookup found = readMachineString(kKey, kValue, environmentIn(dir));
    QCOMPARE(found.keyFound, keyFound);
    QCOMPARE(text(found.value), value);
    if (!keyFound) {
        QCOMPARE(found.searched.size(), std::size_t(1));
        return;
    }
    QCOMPARE(int(found.branch), branch);
    QCOMPARE(QString::fromStdString(found.prefix), prefix);
    QCOMPARE(QString::fromStdString(found.source), prefix + QStringLiteral("/system.reg"));
    const QString key = branch == int(RegistryBranch::Plain)
                            ? QStringLiteral("Software\\Morvane Entertainment Company LLC")
                            : QStringLiteral("Software\\Wow6432Node\\Morvane Entertainment");
    QVERIFY2(QString::fromStdString(found.keyPath).startsWith(key), found.keyPath.c_str());
}

void TestRegistry::valueOfAnotherTypeIsAnError_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("type");
    QTest::newRow("dword") << QByteArray("dword:00000001") << QStringLiteral("REG_DWORD");
    QTest::newRow("binary") << QByteArray("hex:43,00,3a,00") << QStringLiteral("REG_BINARY");
    QTest::newRow("binary over two lines")
        << QByteArray("hex:43,00,\\\n  3a,00") << QStringLiteral("REG_BINARY");
    QTest::newRow("multi-string") << QByteArray(R"(str(7):"C:\\x")")
                                  << QStringLiteral("REG_MULTI_SZ");
    QTest::newRow("multi-string in hex")
        << QByteArray("hex(7):43,00,00,00,00,00") << QStringLiteral("REG_MULTI_SZ");
    QTest::newRow("qword") << QByteArray("hex(b):01,00,00,00,00,00,00,00")
                           << QStringLiteral("REG_QWORD");
}

// Also when a later prefix holds a proper string: the first prefix with the key decides.
void TestRegistry::valueOfAnotherTypeIsAnError()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, type);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("home/.wine/system.reg"));
    writeFile(file, registry(withValue(kWow, data), "win64"));
    writePrefix(dir.filePath(QStringLiteral("home/.local/share/Steam/steamapps/compatdata/1/pfx")),
                QStringLiteral("C:\\Games"));
    try {
        (void)readMachineString(kKey, kValue, environmentIn(dir));
        QFAIL("no error raised");
    } catch (const RegistryTypeError &e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("The registry value \"Install Path\" of HKEY_LOCAL_MACHINE\\"
                                "Software\\Wow6432Node\\Morvane Entertainment Company LLC\\"
                                "Halvorn\\v1.0 is not a string but %1 (in %2)")
                     .arg(type, file));
        QCOMPARE(QString::fromStdString(e.valueName()), QStringLiteral("Install Path"));
    }
}

// What Wine writes into a prefix: the folders of CurrentVersion in both views and the system
// environment, whose own values refer to %SystemRoot%.
QByteArray prefixEnvironment(bool win64)
{
    QByteArray out = R"reg([Software\\Microsoft\\Windows\\CurrentVersion] 1
"CommonFilesDir"="C:\\Program Files\\Common Files"
"ProgramFilesDir"="C:\\Program Files"
)reg";
    if (win64)
        out += R"reg("CommonFilesDir (x86)"="C:\\Program Files (x86)\\Common Files"
"ProgramFilesDir (x86)"="C:\\Program Files (x86)"

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion] 1
"CommonFilesDir"="C:\\Program Files (x86)\\Common Files"
"ProgramFilesDir"="C:\\Program Files (x86)"
)reg";
    out += R"reg(
[System\\CurrentControlSet\\Control\\Session Manager\\Environment] 1
"ComSpec"=str(2):"%SystemRoot%\\system32\\cmd.exe"
"HALVORN_HOME"="D:\\Halvorn"
"TEMP"=str(2):"%SystemRoot%\\temp"
"windir"=str(2):"%SystemRoot%"

)reg";
    return out;
}

void TestRegistry::expandsFromThePrefixEnvironment_data()
{
    QTest::addColumn<bool>("win64");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("value");

    QTest::newRow("%ProgramFiles% of a 32-bit program in a 64-bit prefix")
        << true << QByteArray(R"(str(2):"%ProgramFiles%\\Halvorn")")
        << QStringLiteral("C:\\Program Files (x86)\\Halvorn");
    QTest::newRow("%ProgramFiles% in a 32-bit prefix")
        << false << QByteArray(R"(str(2):"%ProgramFiles%\\Halvorn")")
        << QStringLiteral("C:\\Program Files\\Halvorn");
    QTest::newRow("the 64-bit folder and the x86 one by their own names")
        << true << QByteArray(R"(str(2):"%ProgramW6432%;%ProgramFiles(x86)%")")
        << QStringLiteral("C:\\Program Files;C:\\Program Files (x86)");
    QTest::newRow("%CommonProgramFiles%")
        << true << QByteArray(R"(str(2):"%CommonProgramFiles%\\Morvane")")
        << QStringLiteral("C:\\Program Files (x86)\\Common Files\\Morvane");
    QTest::newRow("a system variable that refers to another")
        << true << QByteArray(R"(str(2):"%windir%\\Games\\Halvorn")")
        << QStringLiteral("C:\\windows\\Games\\Halvorn");
    QTest::newRow("a variable of the prefix's environment, named in another case")
        << false << QByteArray(R"(str(2):"%halvorn_home%\\Game")")
        << QStringLiteral("D:\\Halvorn\\Game");
    QTest::newRow("names not set and lone percent signs stay")
        << true << QByteArray(R"(str(2):"%NOPE%\\100%% %ProgramFiles")")
        << QStringLiteral("%NOPE%\\100%% %ProgramFiles");
    QTest::newRow("expandable string in hex")
        << true
        << QByteArray("hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,44,00,72,00,69,00,"
                      "76,00,65,00,25,00,5c,00,47,00")
        << QStringLiteral("C:\\G");
    QTest::newRow("a plain string is never expanded")
        << true << QByteArray(R"("%ProgramFiles%\\Halvorn")")
        << QStringLiteral("%ProgramFiles%\\Halvorn");
}

void TestRegistry::expandsFromThePrefixEnvironment()
{
    QFETCH(bool, win64);
    QFETCH(QByteArray, data);
    QFETCH(QString, value);

    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("home/.wine"));
    const QByteArray arch = win64 ? "win64" : "win32";
    writeFile(prefix + QStringLiteral("/system.reg"),
              registry(prefixEnvironment(win64) + withValue(win64 ? kWow : kKeyLine, data), arch));
    const RegistryLookup found = readMachineString(kKey, kValue, environmentIn(dir));
    QVERIFY(found.keyFound);
    QCOMPARE(text(found.value), value);
}

void TestRegistry::unreadableFileIsNoKey_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a link to nothing") << QStringLiteral("dangling");
    QTest::newRow("a named pipe (must not wait for a writer)") << QStringLiteral("fifo");
}

// ~/.wine's system.reg cannot be read: the next prefix is tried.
void TestRegistry::unreadableFileIsNoKey()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("home/.wine/system.reg"));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), file));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    const QString proton =
        dir.filePath(QStringLiteral("home/.steam/root/steamapps/compatdata/7/pfx"));
    writePrefix(proton, QStringLiteral("C:\\Proton"));

    const RegistryLookup found = readMachineString(kKey, kValue, environmentIn(dir));
    QCOMPARE(text(found.value), QStringLiteral("C:\\Proton"));
    QCOMPARE(QString::fromStdString(found.prefix), proton);
    QCOMPARE(found.searched.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(found.searched.front())
                 .startsWith(QStringLiteral("Wine: ") + file + QStringLiteral(": ")),
             found.searched.front().c_str());
}

// Fixtures relative to the home folder; "%1" in a file stands for the home folder.
void TestRegistry::triesPrefixesInOrder_data()
{
    QTest::addColumn<QStringList>("prefixes"); // "folder|value" as writePrefix() takes them
    QTest::addColumn<QString>("winePrefix");   // empty: not set
    QTest::addColumn<QStringList>("files");    // "path|content"
    QTest::addColumn<QStringList>("links");    // "link|target"
    QTest::addColumn<QString>("prefix");       // expected; empty: key not found
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("searched"); // places reported as looked at without the key

    const QString steam = QStringLiteral(".local/share/Steam/steamapps/compatdata/");
    const QString vdf = QStringLiteral(".steam/steam/steamapps/libraryfolders.vdf|");

    QTest::newRow("WINEPREFIX before ~/.wine")
        << QStringList{QStringLiteral("games/pfx|C:\\Custom"), QStringLiteral(".wine|C:\\Wine")}
        << QStringLiteral("games/pfx") << QStringList{} << QStringList{}
        << QStringLiteral("games/pfx") << QStringLiteral("C:\\Custom") << 0;
    QTest::newRow("WINEPREFIX set: ~/.wine is not looked at")
        << QStringList{QStringLiteral("games/pfx|#"), QStringLiteral(".wine|C:\\Wine")}
        << QStringLiteral("games/pfx") << QStringList{} << QStringList{} << QString() << QString()
        << 1;
    QTest::newRow("WINEPREFIX without the key, then Proton")
        << QStringList{QStringLiteral("games/pfx|#"), steam + QStringLiteral("5/pfx|C:\\Proton")}
        << QStringLiteral("games/pfx") << QStringList{} << QStringList{}
        << steam + QStringLiteral("5/pfx") << QStringLiteral("C:\\Proton") << 1;
    QTest::newRow("~/.wine before Proton")
        << QStringList{QStringLiteral(".wine|C:\\Wine"), steam + QStringLiteral("5/pfx|C:\\P")}
        << QString() << QStringList{} << QStringList{} << QStringLiteral(".wine")
        << QStringLiteral("C:\\Wine") << 0;
    QTest::newRow("first prefix with the key wins, value or not")
        << QStringList{QStringLiteral(".wine|"), steam + QStringLiteral("5/pfx|C:\\Proton")}
        << QString() << QStringList{} << QStringList{} << QStringLiteral(".wine") << QString() << 0;
    QTest::newRow("a damaged ~/.wine is passed over")
        << QStringList{QStringLiteral(".wine|!"), steam + QStringLiteral("5/pfx|C:\\Proton")}
        << QString() << QStringList{} << QStringList{} << steam + QStringLiteral("5/pfx")
        << QStringLiteral("C:\\Proton") << 1;
    QTest::newRow("Proton prefixes by app number, not by name")
        << QStringList{steam + QStringLiteral("100/pfx|C:\\Hundred"),
                       steam + QStringLiteral("20/pfx|C:\\Twenty")}
        << QString() << QStringList{} << QStringList{} << steam + QStringLiteral("20/pfx")
        << QStringLiteral("C:\\Twenty") << 1;
    QTest::newRow("Proton prefix in a second library (current libraryfolders.vdf)")
        << QStringList{QStringLiteral("disk/Lib/steamapps/compatdata/9/pfx|C:\\Second"),
                       QStringLiteral(".steam/steam/steamapps/compatdata/3/pfx|#")}
        << QString()
        << QStringList{vdf +
                       QStringLiteral("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t"
                                      "\"%1/.steam/steam\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t"
                                      "\t\"%1/disk/Lib\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n}\n")}
        << QStringList{} << QStringLiteral("disk/Lib/steamapps/compatdata/9/pfx")
        << QStringLiteral("C:\\Second") << 2;
    QTest::newRow("Proton prefix in a second library (older libraryfolders.vdf)")
        << QStringList{QStringLiteral("disk/Lib/steamapps/compatdata/9/pfx|C:\\Second")}
        << QString()
        << QStringList{vdf + QStringLiteral("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t"
                                            "\"1\"\n\t\"1\"\t\"%1/disk/Lib\"\n}\n")}
        << QStringList{} << QStringLiteral("disk/Lib/steamapps/compatdata/9/pfx")
        << QStringLiteral("C:\\Second") << 1;
    QTest::newRow("a damaged libraryfolders.vdf names no library")
        << QStringList{QStringLiteral("disk/Lib/steamapps/compatdata/9/pfx|C:\\Second")}
        << QString() << QStringList{vdf + QStringLiteral("\"libraryfolders\" { \"1\" { \"path")}
        << QStringList{} << QString() << QString() << 2;
    QTest::newRow("Flatpak Steam")
        << QStringList{QStringLiteral(".var/app/com.valvesoftware.Steam/.local/share/Steam/"
                                      "steamapps/compatdata/4/pfx|C:\\Flatpak")}
        << QString() << QStringList{} << QStringList{}
        << QStringLiteral(
               ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/4/pfx")
        << QStringLiteral("C:\\Flatpak") << 1;
    QTest::newRow("Snap Steam")
        << QStringList{QStringLiteral("snap/steam/common/.local/share/Steam/steamapps/compatdata/"
                                      "4/pfx|C:\\Snap")}
        << QString() << QStringList{} << QStringList{}
        << QStringLiteral("snap/steam/common/.local/share/Steam/steamapps/compatdata/4/pfx")
        << QStringLiteral("C:\\Snap") << 1;
    QTest::newRow("a Proton prefix that WINEPREFIX names through a link is searched once")
        << QStringList{steam + QStringLiteral("5/pfx|#")} << QStringLiteral("games/pfx")
        << QStringList{}
        << QStringList{QStringLiteral("games/pfx|../") + steam + QStringLiteral("5/pfx")}
        << QString() << QString() << 1;
    QTest::newRow("one Steam folder behind several links is searched once")
        << QStringList{steam + QStringLiteral("5/pfx|#")} << QString()
        << QStringList{QStringLiteral(".local/share/Steam/steamapps/libraryfolders.vdf|"
                                      "\"libraryfolders\" { \"0\" { \"path\" "
                                      "\"%1/.steam/root\" } }")}
        << QStringList{QStringLiteral(".steam/steam|../.local/share/Steam"),
                       QStringLiteral(".steam/root|../.local/share/Steam")}
        << QString() << QString() << 2;
}

void TestRegistry::triesPrefixesInOrder()
{
    QFETCH(QStringList, prefixes);
    QFETCH(QString, winePrefix);
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QString, prefix);
    QFETCH(QString, value);
    QFETCH(int, searched);

    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    for (const QString &entry : prefixes)
        writePrefix(home + QLatin1Char('/') + entry.section(QLatin1Char('|'), 0, 0),
                    entry.section(QLatin1Char('|'), 1));
    for (const QString &entry : files)
        writeFile(home + QLatin1Char('/') + entry.section(QLatin1Char('|'), 0, 0),
                  entry.section(QLatin1Char('|'), 1).arg(home).toUtf8());
    for (const QString &entry : links) {
        const QString link = home + QLatin1Char('/') + entry.section(QLatin1Char('|'), 0, 0);
        QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
        QCOMPARE(::symlink(QFile::encodeName(entry.section(QLatin1Char('|'), 1)).constData(),
                           QFile::encodeName(link).constData()),
                 0);
    }
    RegistryEnvironment environment{home.toStdString(), std::nullopt};
    if (!winePrefix.isEmpty())
        environment.winePrefix = (home + QLatin1Char('/') + winePrefix).toStdString();

    const RegistryLookup found = readMachineString(kKey, kValue, environment);
    QCOMPARE(found.keyFound, !prefix.isEmpty());
    QCOMPARE(QString::fromStdString(found.prefix),
             prefix.isEmpty() ? QString() : home + QLatin1Char('/') + prefix);
    QCOMPARE(text(found.value), value);
    QCOMPARE(int(found.searched.size()), searched);
}

// A Steam library of many prefixes, read several at a time: on every run the first prefix with
// the key wins, and the places looked at before it are reported in the order of the search. A
// prefix is given as "app number|what", what as writePrefix() takes it or "folder" (a folder in
// the file's place), "fifo", "dword" (the value, not a string).
void TestRegistry::firstOfManyPrefixesWins_data()
{
    QTest::addColumn<QStringList>("special"); // the prefixes that are not "#" (no key)
    QTest::addColumn<int>("winner");          // its app number; 0: the key is in none
    QTest::addColumn<QString>("value");       // "dword": the look-up throws for that prefix

    QTest::newRow("the key in several: the first")
        << QStringList{u"6|C:\\Six"_s, u"13|C:\\Thirteen"_s, u"20|C:\\Twenty"_s} << 6
        << u"C:\\Six"_s;
    QTest::newRow("the key only in the last")
        << QStringList{u"40|C:\\Last"_s} << 40 << u"C:\\Last"_s;
    QTest::newRow("the key in the first, and in all after it") << [] {
        QStringList all;
        for (int app = 1; app <= 40; ++app)
            all << u"%1|C:\\App%1"_s.arg(app);
        return all;
    }() << 1 << u"C:\\App1"_s;
    QTest::newRow("damaged and unreadable files before it hide nothing")
        << QStringList{u"2|!"_s, u"4|folder"_s, u"5|fifo"_s, u"9|C:\\Nine"_s, u"15|C:\\Fifteen"_s}
        << 9 << u"C:\\Nine"_s;
    QTest::newRow("damaged and unreadable files after it change nothing")
        << QStringList{u"3|C:\\Three"_s, u"4|!"_s, u"5|folder"_s, u"6|fifo"_s, u"7|C:\\Seven"_s}
        << 3 << u"C:\\Three"_s;
    QTest::newRow("the key without its value still wins")
        << QStringList{u"8|"_s, u"9|C:\\Nine"_s} << 8 << QString();
    QTest::newRow("a later value of another type does not matter")
        << QStringList{u"11|C:\\Eleven"_s, u"12|dword"_s} << 11 << u"C:\\Eleven"_s;
    QTest::newRow("an earlier value of another type is the answer")
        << QStringList{u"11|dword"_s, u"12|C:\\Twelve"_s} << 11 << u"dword"_s;
    QTest::newRow("the key in none") << QStringList{u"30|!"_s} << 0 << QString();
}

void TestRegistry::firstOfManyPrefixesWins()
{
    QFETCH(QStringList, special);
    QFETCH(int, winner);
    QFETCH(QString, value);
    constexpr int kPrefixes = 40;

    // 2 MB of keys beside ours, which the reader cannot tell from ours without decoding them.
    QByteArray padding;
    for (int i = 0; padding.size() < (2 << 20); ++i)
        padding += R"([Software\\Morvane Entertainment Company LLC\\Halvorn\\Mission)" +
                   QByteArray::number(i) + R"(] 1700000000
#time=1da0c3b1e2f4a10
"Briefing"="Escort the convoy past \\x00e9ch\\x00e9lon ridge"
"Score"=dword:00000010
)";

    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_s);
    const auto prefix = [&](int app) {
        return home + u"/.local/share/Steam/steamapps/compatdata/%1/pfx"_s.arg(app);
    };
    QStringList what(kPrefixes + 1, u"#"_s);
    for (const QString &entry : special)
        what[entry.section(u'|', 0, 0).toInt()] = entry.section(u'|', 1);
    for (int app = 1; app <= kPrefixes; ++app) {
        const QString file = prefix(app) + u"/system.reg"_s;
        if (what[app] == u"folder"_s) {
            QVERIFY(QDir().mkpath(file));
        } else if (what[app] == u"fifo"_s) {
            QVERIFY(QDir().mkpath(prefix(app)));
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (what[app] == u"dword"_s) {
            writeFile(file, registry(withValue(kKeyLine, "dword:00000001")));
        } else {
            writePrefix(prefix(app), what[app]);
        }
        // The winner's file is long, the others short: read side by side, a later prefix
        // with the key is done first, and must not win for that.
        if (app == winner) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            f.close();
            const qsizetype body = bytes.indexOf(kKeyLine.left(20));
            QVERIFY(body > 0);
            writeFile(file, bytes.left(body) + padding + bytes.mid(body));
        }
    }
    // The files looked at without the key, in the search's order, each with who keeps it:
    // ~/.wine (not there) first.
    QStringList before{u"Wine: "_s + home + u"/.wine/system.reg"_s};
    for (int app = 1; app <= (winner ? winner - 1 : kPrefixes); ++app)
        before << u"Steam: "_s + prefix(app) + u"/system.reg"_s;

    for (int run = 0; run < 20; ++run) {
        RegistryLookup found;
        try {
            found = readMachineString(kKey, kValue, environmentIn(dir));
        } catch (const RegistryTypeError &e) {
            QCOMPARE(value, u"dword"_s);
            QVERIFY2(QString::fromStdString(e.what()).endsWith(
                         u"(in %1/system.reg)"_s.arg(prefix(winner))),
                     e.what());
            continue;
        }
        QVERIFY2(value != u"dword"_s, "no error raised");
        QCOMPARE(found.keyFound, winner != 0);
        QCOMPARE(QString::fromStdString(found.prefix), winner ? prefix(winner) : QString());
        QCOMPARE(text(found.value), value);
        QStringList searched;
        for (const std::string &line : found.searched)
            searched << QString::fromStdString(line).section(u": "_s, 0, 1);
        QCOMPARE(searched, before);
    }
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
