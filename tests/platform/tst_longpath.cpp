// The Win32 file calls' extended-length paths, as text: which paths need the form, and the form
// names the file Windows would have opened for the plain path.

#include "platform/LongPath.h"

#include <QTest>

#include <string>

using namespace veltrix;

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// A path of exactly `units` UTF-16 units: `start`, folders of `letter` (one unit), `end`.
std::string pathOfLength(const std::string &start, std::size_t units, const std::string &end,
                         const std::string &letter = "a")
{
    std::string path = start;
    for (std::size_t n = 0; utf16Length(path) + utf16Length(end) < units; ++n)
        path += n % 50 == 0 ? std::string("\\") : letter;
    return path + end;
}

} // namespace

class TestLongPath : public QObject
{
    Q_OBJECT

private slots:
    void extendedForm_data();
    void extendedForm();
    void onlyLongAbsolutePathsChange_data();
    void onlyLongAbsolutePathsChange();
    void countsUtf16Units();
    void streamsAndDevicesAreNoFiles_data();
    void streamsAndDevicesAreNoFiles();
};

void TestLongPath::extendedForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const char *path, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(path) << QString::fromUtf8(expected);
    };
    row("drive path", R"(C:\Games\Halvorn\Player_01.sav)", R"(\\?\C:\Games\Halvorn\Player_01.sav)");
    row("forward slashes", "c:/Games/Halvorn/Player_01.sav", R"(\\?\c:\Games\Halvorn\Player_01.sav)");
    row("mixed separators and runs of them", R"(D:\\Games//Halvorn\/Player_01.sav)",
        R"(\\?\D:\Games\Halvorn\Player_01.sav)");
    row("dot names go", R"(C:\.\Games\.\Halvorn\.\Player_01.sav)",
        R"(\\?\C:\Games\Halvorn\Player_01.sav)");
    row("dot-dot takes the name before", R"(C:\Games\Other\..\Halvorn\x\..\Player_01.sav)",
        R"(\\?\C:\Games\Halvorn\Player_01.sav)");
    row("dot-dot stops at the drive", R"(C:\..\..\Games\Player_01.sav)",
        R"(\\?\C:\Games\Player_01.sav)");
    row("drive root", R"(C:\)", R"(\\?\C:\)");
    row("back to the drive root", R"(C:\Games\..)", R"(\\?\C:\)");
    row("a folder keeps its separator", R"(C:\Games\Halvorn\)", R"(\\?\C:\Games\Halvorn\)");
    row("trailing dots and spaces of the last name", "C:\\Games\\Player_01.sav. . .",
        R"(\\?\C:\Games\Player_01.sav)");
    row("one trailing dot of a folder's name", R"(C:\Games.\Halvorn..\Player_01.sav)",
        R"(\\?\C:\Games\Halvorn..\Player_01.sav)");
    row("three dots are a name", R"(C:\...\Player_01.sav)", R"(\\?\C:\...\Player_01.sav)");
    row("names outside ASCII kept byte for byte", "C:\\Spiele\\Halv\xC3\xB6rn\\J\xC3\xB6rg.sav",
        "\\\\?\\C:\\Spiele\\Halv\xC3\xB6rn\\J\xC3\xB6rg.sav");
    row("share", R"(\\server\games\Halvorn\Player_01.sav)",
        R"(\\?\UNC\server\games\Halvorn\Player_01.sav)");
    row("share with forward slashes", "//server/games/Halvorn/Player_01.sav",
        R"(\\?\UNC\server\games\Halvorn\Player_01.sav)");
    row("dot-dot stops at the share", R"(\\server\games\..\..\Player_01.sav)",
        R"(\\?\UNC\server\games\Player_01.sav)");
    row("share root", R"(\\server\games)", R"(\\?\UNC\server\games)");
    row("already extended", R"(\\?\C:\Games\..\x.sav)", R"(\\?\C:\Games\..\x.sav)");
    row("already extended share", R"(\\?\UNC\server\games\x.sav)", R"(\\?\UNC\server\games\x.sav)");
    row("device", R"(\\.\COM1)", R"(\\.\COM1)");
    row("NT form", R"(\??\C:\x.sav)", R"(\??\C:\x.sav)");
    row("server without share", R"(\\server)", R"(\\server)");
    row("relative", R"(Games\..\Player_01.sav)", R"(Games\..\Player_01.sav)");
    row("on the current drive", R"(\Games\Player_01.sav)", R"(\Games\Player_01.sav)");
    row("relative to a drive's folder", R"(C:Games\Player_01.sav)", R"(C:Games\Player_01.sav)");
    row("empty", "", "");
}

void TestLongPath::extendedForm()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(text(extendedLengthPath(path.toStdString())), expected);
}

void TestLongPath::onlyLongAbsolutePathsChange_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("extended");

    const std::string name = "\\Player_01.sav";
    const std::size_t limit = kPlainPathLimit;
    const auto row = [](const char *title, const std::string &path, bool extended) {
        QTest::newRow(title) << QString::fromStdString(path) << extended;
    };
    row("short drive path", R"(C:\Games\Halvorn\Player_01.sav)", false);
    row("one unit below the limit", pathOfLength("C:", limit - 1, name), false);
    row("at the limit", pathOfLength("C:", limit, name), true);
    row("300 units", pathOfLength("C:", 300, name), true);
    row("300 units on a share", pathOfLength(R"(\\server\games)", 300, name), true);
    row("300 units relative", pathOfLength("Games", 300, name), false);
    row("300 units already extended", pathOfLength(R"(\\?\C:)", 300, name), false);
    // Two bytes of UTF-8 each, one unit of UTF-16: short for Windows.
    row("259 units in 500 bytes", pathOfLength("C:", limit - 1, "", "\xC3\xB6"), false);
}

void TestLongPath::onlyLongAbsolutePathsChange()
{
    QFETCH(QString, path);
    QFETCH(bool, extended);
    const std::string plain = path.toStdString();
    const std::string made = win32FilePath(plain);
    if (extended) {
        QCOMPARE(text(made), text(extendedLengthPath(plain)));
        QVERIFY(made != plain);
    } else {
        QCOMPARE(text(made), path);
    }
}

void TestLongPath::countsUtf16Units()
{
    QCOMPARE(utf16Length(""), std::size_t(0));
    QCOMPARE(utf16Length("C:\\x"), std::size_t(4));
    QCOMPARE(utf16Length("J\xC3\xB6rg \xC3\x86r\xC3\xB8"), std::size_t(8)); // Jörg Ærø
    QCOMPARE(utf16Length("\xE2\x82\xAC"), std::size_t(1));                   // euro sign
    QCOMPARE(utf16Length("\xF0\x9F\x9B\xA9"), std::size_t(2));               // a surrogate pair
}

// What a plain path names that is no file of its own: a data stream after a ":", a device by
// its name in any folder (the extended-length form would make a file of either).
void TestLongPath::streamsAndDevicesAreNoFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal"); // what the reason holds; empty: none
    const QString stream = QStringLiteral("names a data stream");
    const QString device = QStringLiteral("names the device");
    const auto row = [](const char *name, const char *path, const QString &refusal) {
        QTest::newRow(name) << QString::fromUtf8(path) << refusal;
    };
    row("a profile", R"(C:\Games\Player_01.sav)", {});
    row("a drive-relative name", "C:Player_01.sav", {});
    row("a share", R"(\\server\share\Player_01.sav)", {});
    row("a stream of a profile", R"(C:\Games\Player_01.sav:x)", stream);
    row("its main stream by name", R"(C:\Games\Player_01.sav::$DATA)", stream);
    row("a stream of a folder", R"(C:\Games:x\Player_01.sav)", stream);
    row("a stream on a share", R"(\\server\share\Player_01.sav:x)", stream);
    row("a stream in the extended form", R"(\\?\C:\Games\Player_01.sav:x)", stream);
    row("a stream of a drive-relative name", "C:Player_01.sav:x", stream);
    row("a stream, relative", "Player_01.sav:x.prv", stream);
    row("CON", R"(C:\Games\CON)", device);
    row("nul.sav in lower case", R"(C:\Games\nul.sav)", device);
    row("NUL with blanks and dots", R"(C:\Games\NUL .sav. )", device);
    row("COM1 with two extensions", "C:/Games/COM1.x.sav", device);
    row("LPT9 on a share", R"(\\server\share\lpt9.prv)", device);
    row("COM with a superscript one", "C:\\Games\\COM\xc2\xb9.sav", device);
    row("CONOUT$", R"(C:\Games\CONOUT$)", device);
    row("AUX, relative", "aux.sav", device);
    row("the device namespace", R"(\\.\C:\Games\Player_01.sav)", QStringLiteral("a device"));
    row("a longer name that starts like one", R"(C:\Games\CONSOLE.sav)", {});
    row("COM10", R"(C:\Games\COM10.sav)", {});
    row("a folder named like a device", R"(C:\NUL\Player_01.sav)", {});
    row("a device's name taken as it stands", R"(\\?\C:\Games\CON)", {});
}

void TestLongPath::streamsAndDevicesAreNoFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    const std::optional<std::string> refused = win32NameRefusal(path.toStdString());
    if (refusal.isEmpty()) {
        QVERIFY2(!refused, refused ? refused->c_str() : "");
        return;
    }
    QVERIFY(refused);
    QVERIFY2(text(*refused).contains(refusal), refused->c_str());
}

QTEST_GUILESS_MAIN(TestLongPath)
#include "tst_longpath.moc"
