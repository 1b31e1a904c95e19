// The Win32 side of the platform layer, against the system itself (Windows, or Wine): the
// registry's 32-bit view, string values, file attributes and sharing, the copy's time stamps
// and the folder scan's wildcards.

#include "library/FolderScan.h"
#include "platform/FileCopy.h"
#include "platform/FileErrors.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/ReadFile.h"
#include "platform/Registry.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

using namespace veltrix;
using namespace testfiles;

namespace {

// Every test key lives below this one, in both views of the registry.
const std::wstring kTestRoot = L"Software\\Veltrix Tests";

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

class Handle
{
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_h);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    [[nodiscard]] bool valid() const { return m_h != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

// The file held open as the game holds a profile it plays: nobody else may read or write it.
HANDLE holdExclusively(const QString &path)
{
    return ::CreateFileW(wide(QDir::toNativeSeparators(path)).c_str(),
                         GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool setReadOnly(const QString &path, bool readOnly)
{
    const std::wstring p = wide(QDir::toNativeSeparators(path));
    const DWORD attributes = ::GetFileAttributesW(p.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    return ::SetFileAttributesW(p.c_str(), readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                                    : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

FILETIME lastWriteTime(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(wide(QDir::toNativeSeparators(path)).c_str(), GetFileExInfoStandard,
                           &data);
    return data.ftLastWriteTime;
}

quint64 ticks(FILETIME t)
{
    return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

bool setLastWriteTime(const QString &path, quint64 value)
{
    const Handle h(::CreateFileW(wide(QDir::toNativeSeparators(path)).c_str(),
                                 FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME t{DWORD(value & 0xFFFFFFFFu), DWORD(value >> 32)};
    return h.valid() && ::SetFileTime(h.get(), nullptr, nullptr, &t);
}

// A registry value as the game's installer might have written it.
struct StoredValue
{
    DWORD type = REG_SZ;
    QByteArray data; // the raw bytes, UTF-16 for strings
};

QByteArray utf16(const QString &text, bool withZero = true)
{
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    if (withZero)
        bytes.append(2, '\0');
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(StoredValue)

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void readsTheThirtyTwoBitView_data();
    void readsTheThirtyTwoBitView();
    void valueOfAnotherTypeIsAnError();
    void keyOnlyInTheSixtyFourBitViewIsMissing();

    void readOnlyFileIsNotWritten_data();
    void readOnlyFileIsNotWritten();
    void profileHeldOpenIsRefused();
    void streamReadsBesideAWriterThatShares();
    void streamHoldsTheFileExclusively();
    void copyKeepsTheLastWriteTime();

    void scanMatchesAsTheFileSystemDoes();

    void namesThatAreNoFilesAreRefused_data();
    void namesThatAreNoFilesAreRefused();

private:
    // A key of this test below kTestRoot, in the view given (KEY_WOW64_32KEY or _64KEY).
    bool createKey(REGSAM view, const std::wstring &subkey, const QString &valueName,
                   const StoredValue &value);
    std::wstring keyName(const QString &leaf) const { return kTestRoot + L"\\" + wide(leaf); }

    QString m_leaf; // unique per run, so parallel runs and left-overs do not meet
};

void TestWindows::initTestCase()
{
    m_leaf = QStringLiteral("run-%1").arg(::GetCurrentProcessId());
    // Writing below HKEY_LOCAL_MACHINE needs an administrator on Windows (Wine lets anyone).
    HKEY probe = nullptr;
    const LSTATUS created = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTestRoot.c_str(), 0, nullptr,
                                              0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &probe,
                                              nullptr);
    if (created != ERROR_SUCCESS)
        QSKIP("HKEY_LOCAL_MACHINE cannot be written here (run as an administrator)");
    ::RegCloseKey(probe);
}

void TestWindows::cleanup()
{
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY root = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTestRoot.c_str(), 0,
                            KEY_ALL_ACCESS | view, &root) == ERROR_SUCCESS) {
            ::RegDeleteTreeW(root, wide(m_leaf).c_str());
            ::RegCloseKey(root);
        }
    }
}

bool TestWindows::createKey(REGSAM view, const std::wstring &subkey, const QString &valueName,
                            const StoredValue &value)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_WRITE | view,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS set =
        valueName.isNull()
            ? ERROR_SUCCESS
            : ::RegSetValueExW(key, wide(valueName).c_str(), 0, value.type,
                               reinterpret_cast<const BYTE *>(value.data.constData()),
                               DWORD(value.data.size()));
    ::RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

void TestWindows::readsTheThirtyTwoBitView_data()
{
    QTest::addColumn<StoredValue>("stored");
    QTest::addColumn<QString>("storedName"); // null: the key has no value at all
    QTest::addColumn<QString>("askedKey");   // below the run's own key
    QTest::addColumn<QString>("askedName");
    QTest::addColumn<bool>("keyFound");
    QTest::addColumn<QString>("expected"); // null: no value

    qputenv("VELTRIX_TEST_GAMES", "D:\\Spiele");
    const QString game = u"C:\\Games\\Halvorn"_qs;
    const QString path = u"Install Path"_qs;
    QTest::newRow("REG_SZ") << StoredValue{REG_SZ, utf16(game)} << path << u"v1.0"_qs << path
                            << true << game;
    QTest::newRow("REG_SZ, names in another case")
        << StoredValue{REG_SZ, utf16(game)} << path << u"V1.0"_qs << u"INSTALL PATH"_qs << true
        << game;
    QTest::newRow("REG_SZ without its final zero")
        << StoredValue{REG_SZ, utf16(game, false)} << path << u"v1.0"_qs << path << true << game;
    QTest::newRow("REG_SZ ends at its first zero")
        << StoredValue{REG_SZ, utf16(game + QChar(0) + u"junk"_qs)} << path << u"v1.0"_qs << path
        << true << game;
    QTest::newRow("REG_SZ, empty") << StoredValue{REG_SZ, QByteArray()} << path << u"v1.0"_qs
                                   << path << true << u""_qs;
    QTest::newRow("REG_SZ, long") << StoredValue{REG_SZ, utf16(u"C:\\"_qs + QString(3000, u'x'))}
                                  << path << u"v1.0"_qs << path << true
                                  << u"C:\\"_qs + QString(3000, u'x');
    QTest::newRow("REG_SZ, not ASCII")
        << StoredValue{REG_SZ, utf16(u"C:\\Spiele\\H\u00e4lv\u00f8rn \u6226\u95d8"_qs)} << path
        << u"v1.0"_qs << path << true << u"C:\\Spiele\\H\u00e4lv\u00f8rn \u6226\u95d8"_qs;
    QTest::newRow("REG_EXPAND_SZ, expanded")
        << StoredValue{REG_EXPAND_SZ, utf16(u"%VELTRIX_TEST_GAMES%\\Halvorn"_qs)} << path
        << u"v1.0"_qs << path << true << u"D:\\Spiele\\Halvorn"_qs;
    QTest::newRow("REG_EXPAND_SZ, long expansion")
        << StoredValue{REG_EXPAND_SZ,
                       utf16(QString(200, u'x') + u"%VELTRIX_TEST_GAMES%"_qs.repeated(40))}
        << path << u"v1.0"_qs << path << true
        << QString(200, u'x') + u"D:\\Spiele"_qs.repeated(40);
    QTest::newRow("REG_EXPAND_SZ, unknown variable kept")
        << StoredValue{REG_EXPAND_SZ, utf16(u"%VELTRIX_NOT_SET%\\Halvorn"_qs)} << path
        << u"v1.0"_qs << path << true << u"%VELTRIX_NOT_SET%\\Halvorn"_qs;
    QTest::newRow("REG_SZ is not expanded")
        << StoredValue{REG_SZ, utf16(u"%VELTRIX_TEST_GAMES%\\Halvorn"_qs)} << path << u"v1.0"_qs
        << path << true << u"%VELTRIX_TEST_GAMES%\\Halvorn"_qs;
    QTest::newRow("missing value") << StoredValue{} << QString() << u"v1.0"_qs << path << true
                                   << QString();
    QTest::newRow("another value") << StoredValue{REG_SZ, utf16(game)} << u"Path"_qs << u"v1.0"_qs
                                   << path << true << QString();
    QTest::newRow("missing key") << StoredValue{REG_SZ, utf16(game)} << path << u"v2.0"_qs << path
                                 << false << QString();
}

// The game is a 32-bit program: its installer's keys are in the 32-bit view, which a 64-bit
// program only sees when it asks for it.
void TestWindows::readsTheThirtyTwoBitView()
{
    QFETCH(StoredValue, stored);
    QFETCH(QString, storedName);
    QFETCH(QString, askedKey);
    QFETCH(QString, askedName);
    QFETCH(bool, keyFound);
    QFETCH(QString, expected);

    QVERIFY(createKey(KEY_WOW64_32KEY, keyName(m_leaf + u"\\v1.0"_qs), storedName, stored));
    const QString asked = u"Software\\Veltrix Tests\\"_qs + m_leaf + u'\\' + askedKey;
    const RegistryLookup found = readMachineString(utf8(asked), utf8(askedName));
    QCOMPARE(found.keyFound, keyFound);
    QCOMPARE(found.value.has_value(), !expected.isNull());
    if (found.value)
        QCOMPARE(QString::fromStdString(*found.value), expected);
    if (keyFound) {
        QVERIFY(found.searched.empty());
        QCOMPARE(found.branch, RegistryBranch::Wow6432Node);
        QCOMPARE(QString::fromStdString(found.keyPath),
                 u"Software\\Wow6432Node\\Veltrix Tests\\"_qs + m_leaf + u'\\' + askedKey);
        QVERIFY(found.prefix.empty());
    } else {
        QCOMPARE(found.searched.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(found.searched.front()).endsWith(u": no such key"_qs),
                 found.searched.front().c_str());
    }
    // With a leading backslash the same.
    const RegistryLookup again = readMachineString(utf8(u'\\' + asked), utf8(askedName));
    QCOMPARE(again.keyFound, found.keyFound);
    QCOMPARE(again.value, found.value);
}

void TestWindows::valueOfAnotherTypeIsAnError()
{
    const std::array<DWORD, 3> types{REG_DWORD, REG_BINARY, REG_MULTI_SZ};
    for (DWORD type : types) {
        const QString leaf = m_leaf + u"\\type"_qs + QString::number(type);
        QVERIFY(createKey(KEY_WOW64_32KEY, keyName(leaf), u"Install Path"_qs,
                          StoredValue{type, QByteArray("\x01\0\0\0\0\0", 6)}));
        try {
            (void)readMachineString(utf8(u"Software\\Veltrix Tests\\"_qs + leaf), "Install Path");
            QFAIL(qPrintable(u"a value of type %1 was read as a string"_qs.arg(type)));
        } catch (const RegistryTypeError &e) {
            QCOMPARE(QString::fromStdString(e.valueName()), u"Install Path"_qs);
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"REG_"_qs), e.what());
        }
    }
}

void TestWindows::keyOnlyInTheSixtyFourBitViewIsMissing()
{
    const QString leaf = m_leaf + u"\\only64"_qs;
    QVERIFY(createKey(KEY_WOW64_64KEY, keyName(leaf), u"Install Path"_qs,
                      StoredValue{REG_SZ, utf16(u"C:\\Games\\Halvorn"_qs)}));
    const RegistryLookup found =
        readMachineString(utf8(u"Software\\Veltrix Tests\\"_qs + leaf), "Install Path");
    QVERIFY(!found.keyFound);
    QVERIFY(!found.value);
    // The 64-bit program itself does see it where it put it: the views really differ.
    HKEY key = nullptr;
    QCOMPARE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName(leaf).c_str(), 0,
                             KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key),
             LSTATUS(ERROR_SUCCESS));
    ::RegCloseKey(key);
}

void TestWindows::readOnlyFileIsNotWritten_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("write") << int(FileStream::Mode::Write);
    QTest::newRow("read and write") << int(FileStream::Mode::ReadWrite);
}

// A read-only profile is refused for writing, also where the system would let this user write
// it anyway (Wine run by root), and keeps its bytes; reading it still works.
void TestWindows::readOnlyFileIsNotWritten()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Player_01.sav"_qs);
    const QByteArray bytes = patternBytes(200);
    writeFile(path, bytes);
    QVERIFY(setReadOnly(path, true));

    QVERIFY_THROWS_EXCEPTION(FileOpenError,
                             FileStream(utf8(path), FileStream::Mode(mode)));
    FileStream reader(utf8(path), FileStream::Mode::Read);
    QCOMPARE(reader.size(), std::uint64_t(bytes.size()));
    reader.close();
    QVERIFY(setReadOnly(path, false));
    QCOMPARE(readFile(path), bytes);

    // A read-only target of a copy is refused as well, and keeps its bytes.
    const QString backup = dir.filePath(u"Player_01.prv"_qs);
    writeFile(backup, patternBytes(100, 1));
    QVERIFY(setReadOnly(backup, true));
    const CopyResult copied = copyFile(utf8(path), utf8(backup));
    QVERIFY(!copied);
    QVERIFY2(QString::fromStdString(copied.reason).contains(u"read-only"_qs),
             copied.reason.c_str());
    QVERIFY(setReadOnly(backup, false));
    QCOMPARE(readFile(backup), patternBytes(100, 1));
}

// While the game holds a profile open, neither a stream nor a copy can take it, and nothing is
// changed; once the game lets go, both work.
void TestWindows::profileHeldOpenIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Player_01.sav"_qs);
    const QString backup = dir.filePath(u"Player_01.prv"_qs);
    writeFile(path, patternBytes(200));
    writeFile(backup, patternBytes(150, 2));
    {
        const Handle game(holdExclusively(path));
        QVERIFY(game.valid());
        for (auto mode : {FileStream::Mode::Read, FileStream::Mode::Write})
            QVERIFY_THROWS_EXCEPTION(FileOpenError, FileStream(utf8(path), mode));
        const CopyResult fromHeld = copyFile(utf8(path), utf8(backup));
        QVERIFY(!fromHeld);
        QVERIFY(!fromHeld.reason.empty());
        const CopyResult ontoHeld = copyFile(utf8(backup), utf8(path));
        QVERIFY(!ontoHeld);
    }
    QCOMPARE(readFile(path), patternBytes(200));
    QCOMPARE(readFile(backup), patternBytes(150, 2));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QVERIFY(copyFile(utf8(path), utf8(backup)));
    QCOMPARE(readFile(backup), patternBytes(200));
}

// A program that holds the profile open for writing and lets others read and write it (a game
// may keep its file open): the editor still reads it, but writes only when that program lets go.
void TestWindows::streamReadsBesideAWriterThatShares()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Player_01.sav"_qs);
    writeFile(path, patternBytes(200));
    {
        const Handle game(::CreateFileW(wide(QDir::toNativeSeparators(path)).c_str(),
                                        GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        QVERIFY(game.valid());
        FileStream reader(utf8(path), FileStream::Mode::Read);
        QCOMPARE(reader.size(), std::uint64_t(200));
        reader.close();
        QVERIFY_THROWS_EXCEPTION(FileOpenError,
                                 FileStream(utf8(path), FileStream::Mode::ReadWrite));
    }
    FileStream writer(utf8(path), FileStream::Mode::ReadWrite);
    writer.close();
}

// While the editor's own stream is open, nobody else may write the file (others may only read
// it, as the profile's lock must), so the game cannot write it meanwhile.
void TestWindows::streamHoldsTheFileExclusively()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Player_01.sav"_qs);
    writeFile(path, patternBytes(200));
    FileStream stream(utf8(path), FileStream::Mode::ReadWrite);
    {
        const Handle other(holdExclusively(path));
        QVERIFY(!other.valid());
        QCOMPARE(::GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    }
    stream.close();
    const Handle other(holdExclusively(path));
    QVERIFY(other.valid());
}

// A backup is the profile as it was, its last-write time included, as the system's own copy
// keeps it; a replaced backup's old time goes.
void TestWindows::copyKeepsTheLastWriteTime()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Player_01.sav"_qs);
    writeFile(path, patternBytes(200));
    // 2001-09-09, to the 100 ns.
    const quint64 written = 126445824001234567ull;
    QVERIFY(setLastWriteTime(path, written));
    for (const QString &name : {u"new.prv"_qs, u"old.prv"_qs}) {
        const QString backup = dir.filePath(name);
        if (name == u"old.prv"_qs) {
            writeFile(backup, patternBytes(50, 3));
            QVERIFY(setLastWriteTime(backup, written + 10'000'000'000ull));
        }
        QVERIFY(copyFile(utf8(path), utf8(backup)));
        QCOMPARE(readFile(backup), patternBytes(200));
        QCOMPARE(ticks(lastWriteTime(backup)), written);
    }
    QCOMPARE(ticks(lastWriteTime(path)), written);
}

// Whatever the file system's wildcard rules are, these names are matched the same on every
// Windows and under Wine: case ignored, "?" one character, every kind of entry.
void TestWindows::scanMatchesAsTheFileSystemDoes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name :
         {u"Player_01.sav"_qs, u"player_02.SAV"_qs, u"Player_AB.sav"_qs, u"Player_\u00e9\u00df.sav"_qs,
          u"Player_123.sav"_qs, u"Player_01.sav.bak"_qs, u"Player_01.prv"_qs, u"xPlayer_04.sav"_qs,
          u"Player_05.sa"_qs, u"Hidden"_qs})
        writeFile(dir.filePath(name), "x");
    QVERIFY(QDir(dir.path()).mkdir(u"Player_06.sav"_qs));
    writeFile(dir.filePath(u"Player_07.sav"_qs), "x");
    QVERIFY(::SetFileAttributesW(wide(QDir::toNativeSeparators(dir.filePath(u"Player_07.sav"_qs)))
                                     .c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));

    QStringList found;
    for (const std::string &name : scanFolder(utf8(QDir::toNativeSeparators(dir.path()))))
        found << QString::fromStdString(name);
    QCOMPARE(found, (QStringList{u"Player_01.sav"_qs, u"player_02.SAV"_qs, u"Player_06.sav"_qs,
                                 u"Player_07.sav"_qs, u"Player_AB.sav"_qs,
                                 u"Player_\u00e9\u00df.sav"_qs}));
    // A folder given with forward slashes, or ending in a separator, is the same folder.
    QCOMPARE(scanFolder(utf8(dir.path() + u'/')).size(), std::size_t(found.size()));
    QVERIFY(scanFolder(utf8(dir.filePath(u"missing"_qs))).empty());
}

// A name Windows takes for a data stream of a profile, or for a device, is no profile: every
// opener refuses it, and no copy (a backup) is made there. A device opened by the system's own
// name is found by what the handle is.
void TestWindows::namesThatAreNoFilesAreRefused_data()
{
    QTest::addColumn<QString>("name"); // in the test's folder, or a path of its own
    QTest::addColumn<QString>("reason");
    QTest::newRow("a stream of the profile")
        << u"Player_01.sav:x"_qs << u"names a data stream of the file Player_01.sav"_qs;
    QTest::newRow("the device NUL, with an extension")
        << u"nul.sav"_qs << u"names the device NUL"_qs;
    QTest::newRow("a device by the system's own name")
        << uR"(\\?\NUL)"_qs << u"it is not a file"_qs;
}

void TestWindows::namesThatAreNoFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString profile = QDir::toNativeSeparators(dir.filePath(u"Player_01.sav"_qs));
    writeFile(profile, patternBytes(161));
    const bool own = name.startsWith(u"\\"_qs);
    const QString path = own ? name : QDir::toNativeSeparators(dir.filePath(name));
    try {
        FileStream stream(utf8(path), FileStream::Mode::Read);
        QFAIL("a stream was opened");
    } catch (const FileOpenError &e) {
        QVERIFY2(QString::fromStdString(e.reason()).contains(reason), e.what());
    }
    QVERIFY_THROWS_EXCEPTION(FileOpenError, FileLock(utf8(path)));
    QVERIFY(!openForReading(std::filesystem::path(wide(path))));
    if (!own) {
        const CopyResult copied = copyFile(utf8(profile), utf8(path));
        QVERIFY(!copied);
        QVERIFY2(QString::fromStdString(copied.reason).contains(reason), copied.reason.c_str());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"Player_01.sav"_qs});
        QCOMPARE(readFile(profile), patternBytes(161));
    } else {
        // A device by its own name is no target either: refused before any file is made.
        const std::vector<std::uint8_t> bytes(161, 1);
        const CopyResult written = writeFileBytes(bytes, utf8(path));
        QVERIFY(!written);
        QVERIFY2(QString::fromStdString(written.reason).endsWith(u"is a device, not a file"_qs),
                 written.reason.c_str());
    }
}

QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
