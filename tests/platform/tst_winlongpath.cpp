// A profile far beyond MAX_PATH, against the system itself (Windows, or Wine): created, read,
// saved with its backup, listed and locked through the platform and library layers, on a drive
// and on a share, named the way a user may type it (forward slashes, "." and "..").

#include "library/FolderScan.h"
#include "library/ProfilePaths.h"
#include "library/Saving.h"
#include "platform/FileCopy.h"
#include "platform/FileErrors.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/LongPath.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t kProfilePathUnits = 300;

std::wstring wide(const std::string &utf8)
{
    return QString::fromStdString(utf8).toStdWString();
}

std::vector<std::uint8_t> profileBytes(std::uint8_t rank)
{
    PlayerProfile p;
    const std::string name = "Long Path";
    p.PilotName.length = std::uint8_t(name.size());
    std::copy(name.begin(), name.end(), p.PilotName.chars.begin());
    p.Rank = rank;
    std::vector<std::uint8_t> bytes(layout::kMinimumSize, 0);
    encodeProfile(p, std::span<std::uint8_t, layout::kMinimumSize>(bytes.data(), bytes.size()));
    return bytes;
}

std::uint8_t rankOf(const std::string &path)
{
    PlayerProfile p;
    ReadProfile(path, p);
    return p.Rank;
}

// The folder `root` (a plain absolute path, "\\" separated) with folders below it until a file
// in it needs more than `units` UTF-16 units; each made by the test itself, in the
// extended-length form it builds for its own path. Returns the deepest folder.
std::string makeDeepFolder(const std::string &root, std::size_t units)
{
    const std::string extended = root.rfind("\\\\", 0) == 0 ? "\\\\?\\UNC\\" + root.substr(2)
                                                            : "\\\\?\\" + root;
    std::string plain = root;
    std::string made = extended;
    for (int level = 0; utf16Length(plain) < units; ++level) {
        const std::string name = "Halvorn pilots, folder " + std::to_string(level) +
                                 " of a deep tree \xC3\xA4\xC3\xB6\xC3\xBC";
        plain += "\\" + name;
        made += "\\" + name;
        if (!::CreateDirectoryW(wide(made).c_str(), nullptr))
            return {};
    }
    return plain;
}

// The plain path written as a user might: forward slashes, a "." and a detour through "..".
std::string typedByAUser(const std::string &folder, const std::string &name)
{
    std::string typed = folder;
    for (char &c : typed)
        if (c == '\\')
            c = '/';
    return typed + "/./detour/../" + name;
}

} // namespace

class TestWinLongPath : public QObject
{
    Q_OBJECT

private slots:
    void profileBeyondMaxPath_data();
    void profileBeyondMaxPath();
};

void TestWinLongPath::profileBeyondMaxPath_data()
{
    QTest::addColumn<bool>("onShare");
    QTest::newRow("on a drive") << false;
    QTest::newRow("on a share") << true;
}

void TestWinLongPath::profileBeyondMaxPath()
{
    QFETCH(bool, onShare);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::string root = QDir::toNativeSeparators(dir.path()).toStdString();
    std::unique_ptr<QTemporaryDir> share;
    if (onShare) {
        // Wine serves \\server\share from the prefix's dosdevices\unc\server\share; Windows from
        // its own shares, which a test cannot make without an administrator.
        const QString prefix = qEnvironmentVariable("WINEPREFIX");
        if (prefix.isEmpty())
            QSKIP("no Wine prefix: no share to make for the test");
        const QString servers = u"Z:"_qs + prefix + u"/dosdevices/unc/localhost"_qs;
        QVERIFY(QDir().mkpath(servers));
        share = std::make_unique<QTemporaryDir>(servers + u"/veltrix-XXXXXX"_qs);
        QVERIFY(share->isValid());
        root = "\\\\localhost\\" + QDir(share->path()).dirName().toStdString();
    }
    const std::string folder = makeDeepFolder(root, kProfilePathUnits);
    QVERIFY2(!folder.empty(), root.c_str());
    const std::string profile = typedByAUser(folder, "Player_01.sav");
    QVERIFY(utf16Length(profile) > kProfilePathUnits);

    // Created, read, locked.
    const CopyResult created = writeFileBytes(profileBytes(3), profile);
    QVERIFY2(created, created.reason.c_str());
    QCOMPARE(rankOf(profile), std::uint8_t(3));
    {
        const FileLock lock(profile);
        FileStream stream(profile, FileStream::Mode::Read);
        QCOMPARE(stream.size(), std::uint64_t(layout::kMinimumSize));
        stream.close();
    }

    // Saved, with the file as it was as the backup beside it.
    PlayerProfile loaded;
    ReadProfile(profile, loaded);
    PlayerProfile edited = loaded;
    edited.Rank = 5;
    const SaveResult saved = saveProfile(profile, loaded, edited);
    QVERIFY(saved.written);
    QVERIFY2(saved.copy, saved.copy.reason.c_str());
    QCOMPARE(rankOf(profile), std::uint8_t(5));
    QCOMPARE(rankOf(backupPath(profile)), std::uint8_t(3));

    // Listed, in the user's spelling of the folder and in the plain one; nothing else is left.
    QCOMPARE(scanFolder(folder), std::vector<std::string>{"Player_01.sav"});
    QCOMPARE(scanFolder(typedByAUser(folder, "")), std::vector<std::string>{"Player_01.sav"});
    QCOMPARE(scanFolder(folder, "*"), (std::vector<std::string>{"Player_01.prv", "Player_01.sav"}));

    // A missing profile there is missing, in the usual words.
    try {
        FileStream missing(folder + "\\Player_02.sav", FileStream::Mode::Read);
        QFAIL("a missing profile was opened");
    } catch (const FileOpenError &e) {
        QVERIFY2(std::string(e.what()).find("no such file") != std::string::npos, e.what());
    }
}

QTEST_GUILESS_MAIN(TestWinLongPath)
#include "tst_winlongpath.moc"
