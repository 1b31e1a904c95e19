// The editing session beside a second writer: the test plays the game between the steps of the
// session's loads, looks and saves (through the file layer's hook, and the waits' pause), and
// nothing either side wrote may be lost.

#include "TestFiles.h"
#include "library/EditingSession.h"
#include "library/ProfilePaths.h"
#include "library/Saving.h"

#include "platform/FileErrors.h"
#include "platform/FileFaults.h"
#include "platform/FileLock.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QDateTime>

#include <filesystem>
#include <functional>
#include <optional>

using namespace veltrix;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace testfiles;

// `size` bytes of a pattern with `p` and the pilot's name put in.
QByteArray profileBytes(const PlayerProfile &p, int size = 300, int seed = 1)
{
    QByteArray bytes = patternBytes(size, seed);
    bytes.replace(4, 19, QByteArray("Nova Calder").leftJustified(19, '\0'));
    encodeProfile(p, std::span<std::uint8_t, layout::kMinimumSize>(
                         reinterpret_cast<std::uint8_t *>(bytes.data()), layout::kMinimumSize));
    return bytes;
}

PlayerProfile recordOf(const QByteArray &bytes)
{
    PlayerProfile p;
    decodeProfile(
        std::span<const std::uint8_t, layout::kMinimumSize>(
            reinterpret_cast<const std::uint8_t *>(bytes.constData()), layout::kMinimumSize),
        p);
    return p;
}

PlayerProfile pilot()
{
    PlayerProfile p;
    p.Rank = 4;
    p.HighestMission = 7;
    p.ItemFlags[0] = 1; // lasers
    return p;
}

// What the game writes after a mission.
PlayerProfile afterAMission(PlayerProfile p = pilot())
{
    p.HighestMission = 15;
    p.Passcodes.fill(1);
    return p;
}

// Removes the hook whatever happens in a test.
struct Faults
{
    explicit Faults(FileFaultHook hook) { setFileFaultHook(std::move(hook)); }
    ~Faults() { setFileFaultHook({}); }
    Faults(const Faults &) = delete;
    Faults &operator=(const Faults &) = delete;
};

enum class Write
{
    InPlace,
    RenamedOver
};

void gameWrites(const QString &file, const QByteArray &bytes, Write how)
{
    if (how == Write::InPlace) {
        writeFile(file, bytes);
        return;
    }
    writeFile(file + u".new"_s, bytes);
    std::error_code ec;
    std::filesystem::rename((file + u".new"_s).toStdU16String(), file.toStdU16String(), ec);
    QVERIFY2(!ec, ec.message().c_str());
}

// Waits that take no time: each pause is counted and may play the game.
Waiting instant(std::function<void(int pause)> game = {})
{
    Waiting waiting;
    auto pauses = std::make_shared<int>(0);
    waiting.pause = [pauses, game](std::chrono::milliseconds) {
        if (game)
            game(++*pauses);
        return true;
    };
    return waiting;
}

// Looks until the session has settled on the file (a look takes no time here).
EditingSession::LookResult settle(EditingSession &session, const PlayerProfile &edited)
{
    EditingSession::LookResult look;
    for (int i = 0; i < 1000; ++i) {
        look = session.lookAgain(edited);
        if (look.look != EditingSession::Look::Waiting)
            break;
    }
    return look;
}

} // namespace

Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(veltrix::FileOperation)

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { setFileFaultHook({}); }
    void stepAndOpenRules();
    void gameWritesAtEachStepOfASave_data();
    void gameWritesAtEachStepOfASave();
    void rewritesDuringASaveKeepTheBackup();
    void halfWrittenFileIsWaitedFor_data();
    void halfWrittenFileIsWaitedFor();
    void lockOfAnotherProgramIsWaitedFor();
    void saveAsHasTheLoadedBytes_data();
    void saveAsHasTheLoadedBytes();
    void followingAChange_data();
    void followingAChange();
    void fileBeingWrittenWhenSteppedTo_data();
    void fileBeingWrittenWhenSteppedTo();
    void valuesAskedForAreWritten();
    void leftoverTemporariesGo();
    void messagesNameOnlyABackupThatExists_data();
    void messagesNameOnlyABackupThatExists();
    void historyGoesBackToTheLastLoad_data();
    void historyGoesBackToTheLastLoad();
    void undoNeverBringsBackWhatTheGameReplaced_data();
    void undoNeverBringsBackWhatTheGameReplaced();

private:
    // In the system's own spelling, as the session builds its paths.
    QString path(const QString &name) const
    {
        return QDir::toNativeSeparators(m_dir->filePath(name));
    }
    QString profile() const { return path(u"Player_01.sav"_s); }
    // A session on Player_01.sav holding `bytes`, loaded.
    EditingSession &loadedSession(const QByteArray &bytes, Waiting waiting = instant());

    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<EditingSession> m_session;
};

void TestSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

EditingSession &TestSession::loadedSession(const QByteArray &bytes, Waiting waiting)
{
    writeFile(profile(), bytes);
    m_session.emplace(std::move(waiting));
    (void)m_session->openFiles({profile().toStdString()});
    const EditingSession::LookResult look = m_session->load();
    if (look.look != EditingSession::Look::Shown)
        qFatal("the profile did not load: %s", look.error.c_str());
    return *m_session;
}

// The list and its index: stepping stays inside it, Open keeps the files of one folder, and each
// entry's file is in its own folder.
void TestSession::stepAndOpenRules()
{
    EditingSession s;
    QVERIFY(!s.step(1) && !s.step(-1));
    QCOMPARE(s.currentPath(), std::string());
    const std::string a = path(u"a/Player_01.sav"_s).toStdString();
    const std::string b = path(u"b/Player_02.sav"_s).toStdString();
    const std::string a2 = path(u"a/Player_03.sav"_s).toStdString();
    QCOMPARE(s.openFiles({a, b, a2}), std::vector<std::string>{b});
    QCOMPARE(s.folder(), folderPart(a));
    QCOMPARE(s.profiles().size(), std::size_t(2));
    QCOMPARE(s.currentPath(), a);
    QVERIFY(!s.canStepDown() && s.canStepUp());
    QVERIFY(!s.step(-1));
    QVERIFY(s.step(1));
    QCOMPARE(s.currentPath(), a2);
    QVERIFY(s.canStepDown() && !s.canStepUp());
    QVERIFY(!s.step(1));
    QCOMPARE(s.current(), std::size_t(1));

    // The found folder's list: a name only in the original folder is that folder's file.
    s.setProfiles({{"/copy", "Player_01.sav"}, {"/original", "Player_02.sav"}});
    QCOMPARE(s.current(), std::size_t(0));
    QVERIFY(s.step(1));
    QCOMPARE(s.currentPath(), profilePath("/original", "Player_02.sav"));
    QCOMPARE(s.currentFolder(), std::string("/original"));
}

void TestSession::gameWritesAtEachStepOfASave_data()
{
    QTest::addColumn<FileOperation>("op");
    QTest::addColumn<int>("nth");
    QTest::addColumn<Write>("how");
    QTest::addColumn<bool>("editKept"); // the game wrote before our write: both are kept
    for (const Write how : {Write::InPlace, Write::RenamedOver}) {
        const char *h = how == Write::InPlace ? "in place" : "renamed over";
#ifdef Q_OS_WIN
        // Windows replaces no file that is open, and the save holds the profile open: there
        // the game's rename waits for the save, and meets no race.
        const bool whileOpen = how == Write::InPlace;
#else
        const bool whileOpen = true;
#endif
        if (whileOpen) {
            QTest::addRow("%s, at the first reading", h) << FileOperation::Read << 1 << how << true;
            QTest::addRow("%s, at the reading before the write", h)
                << FileOperation::Read << 2 << how << true;
        }
        // (Written in place at that very moment, the game's bytes and ours would interleave:
        // no program can tell that from outside.)
        if (how == Write::RenamedOver && whileOpen)
            QTest::addRow("%s, just before the write", h)
                << FileOperation::Write << 1 << how << true;
        if (whileOpen)
            QTest::addRow("%s, between the write and the flush", h)
                << FileOperation::Sync << 1 << how << true;
        // After the save is done: the game's file has no edit of ours, and must not lose its
        // own change to the next save.
        QTest::addRow("%s, after the flush", h) << FileOperation::Close << 1 << how << false;
    }
}

// The user sets a medal and saves while the game writes a mission flown, at one step of the
// save; then the user changes the rank and saves again. The game's mission is in the file at
// the end, whenever it came, and so is the medal unless the game wrote over it after the save.
void TestSession::gameWritesAtEachStepOfASave()
{
    QFETCH(FileOperation, op);
    QFETCH(int, nth);
    QFETCH(Write, how);
    QFETCH(bool, editKept);
    EditingSession &s = loadedSession(profileBytes(pilot()));
    PlayerProfile edited = s.loaded().profile;
    edited.Medals[medalIndexOfMission(3)] = 2;
    const QByteArray byGame = profileBytes(afterAMission());

    int seen = 0;
    Faults faults([&](FileOperation at, const std::string &file, std::size_t) {
        if (at == op && file == profile().toStdString() && ++seen == nth)
            gameWrites(profile(), byGame, how);
        return FileFault{};
    });
    const SaveResult first = saveEdits(s.saveRequest(edited));
    QCOMPARE(first.status, SaveStatus::Written);
    setFileFaultHook({});
    PlayerProfile shown = s.saved(first, edited, edited);
    // The window shows what the session follows of the file from here on.
    const EditingSession::LookResult look = settle(s, shown);
    if (look.look == EditingSession::Look::Shown)
        shown = look.shown;
    QCOMPARE(int(shown.HighestMission), 15);

    shown.Rank = 9;
    const SaveResult second = saveEdits(s.saveRequest(shown));
    QCOMPARE(second.status, SaveStatus::Written);
    const PlayerProfile after = recordOf(readFile(profile()));
    QCOMPARE(int(after.HighestMission), 15);
    QCOMPARE(after.Passcodes, afterAMission().Passcodes);
    QCOMPARE(int(after.Rank), 9);
    QCOMPARE(int(after.Medals[medalIndexOfMission(3)]), editKept ? 2 : 0);
    QCOMPARE(readFile(profile()).mid(161), byGame.mid(161));
}

// The game rewrites the file at every other reading of the save, so that each attempt finds it
// changed just before its write: nothing is written, and the backup still holds the file
// before the last save that changed it.
void TestSession::rewritesDuringASaveKeepTheBackup()
{
    const QByteArray loaded = profileBytes(pilot());
    writeFile(profile(), loaded);
    const QByteArray oldBackup = patternBytes(200, 9);
    writeFile(path(u"Player_01.prv"_s), oldBackup);
    PlayerProfile edited = recordOf(loaded);
    edited.Rank = 12;
    int version = 0;
    int reads = 0;
    Faults faults([&](FileOperation op, const std::string &file, std::size_t) {
        if (op == FileOperation::Read && file == profile().toStdString() && ++reads % 2 == 0) {
            PlayerProfile p = afterAMission();
            p.Medals[0] = std::uint8_t(++version % 4);
            p.HighestMission = std::uint8_t(version % 19);
            writeFile(profile(), profileBytes(p));
        }
        return FileFault{};
    });
    QString message;
    try {
        (void)saveProfile(profile().toStdString(), recordOf(loaded), edited);
    } catch (const FileIoError &e) {
        message = QString::fromUtf8(e.what());
    }
    setFileFaultHook({});
    QVERIFY2(message.contains(u"kept changing"_s), qPrintable(message));
    QVERIFY2(message.contains(u"Nothing was saved, and the backup "_s), qPrintable(message));
    QCOMPARE(readFile(path(u"Player_01.prv"_s)), oldBackup);
    QVERIFY(recordOf(readFile(profile())).Rank != 12);
}

void TestSession::halfWrittenFileIsWaitedFor_data()
{
    QTest::addColumn<int>("finishedAfter"); // pauses until the game writes the rest; 0: never
    QTest::newRow("finished after a moment") << 1;
    QTest::newRow("finished after several") << 5;
    QTest::newRow("never finished") << 0;
}

// SAVE while the game is half-way through a write (200 of its 512 bytes, then a pause): the
// fragment is waited for, and never becomes the backup.
void TestSession::halfWrittenFileIsWaitedFor()
{
    QFETCH(int, finishedAfter);
    const QByteArray whole = profileBytes(afterAMission(), 512, 3);
    EditingSession &s = loadedSession(profileBytes(pilot(), 512, 3), instant([&](int pause) {
                                          if (pause == finishedAfter)
                                              writeFile(profile(), whole);
                                      }));
    const QByteArray oldBackup = patternBytes(100, 6);
    writeFile(path(u"Player_01.prv"_s), oldBackup);
    writeFile(profile(), whole.left(200));
    PlayerProfile edited = s.loaded().profile;
    edited.Rank = 2;
    const SaveResult result = saveEdits(s.saveRequest(edited));
    if (!finishedAfter) {
        QCOMPARE(result.status, SaveStatus::StillChanging);
        QVERIFY2(QString::fromStdString(result.message)
                     .contains(u"Nothing was saved, and the backup "_s),
                 result.message.c_str());
        QCOMPARE(readFile(path(u"Player_01.prv"_s)), oldBackup);
        QCOMPARE(readFile(profile()), whole.left(200));
        return;
    }
    QCOMPARE(result.status, SaveStatus::Written);
    QCOMPARE(readFile(path(u"Player_01.prv"_s)), whole);
    PlayerProfile expected = afterAMission();
    expected.Rank = 2;
    QCOMPARE(readFile(profile()), profileBytes(expected, 512, 3));
}

// Another program of ours holds the lock: the save waits, says so once, and goes on when it is
// let go; one that never lets go ends the wait with a message and nothing written.
void TestSession::lockOfAnotherProgramIsWaitedFor()
{
    for (const bool letGo : {true, false}) {
        QFile::remove(path(u"Player_01.prv"_s));
        const QByteArray bytes = profileBytes(pilot());
        std::optional<FileLock> held;
        EditingSession &s = loadedSession(bytes, instant([&](int pause) {
                                              if (letGo && pause == 50)
                                                  held.reset();
                                          }));
        held.emplace(profile().toStdString());
        SaveRequest request = s.saveRequest([&] {
            PlayerProfile p = s.loaded().profile;
            p.Rank = 3;
            return p;
        }());
        int told = 0;
        request.waiting.lockHeld = [&] { ++told; };
        QString failure;
        try {
            QCOMPARE(saveEdits(request).status, SaveStatus::Written);
        } catch (const FileIoError &e) {
            failure = QString::fromUtf8(e.what());
        }
        QCOMPARE(told, 1);
        if (letGo) {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(int(recordOf(readFile(profile())).Rank), 3);
        } else {
            QCOMPARE(failure,
                     profile() + u" is being saved by another program. Nothing was saved."_s);
            QCOMPARE(readFile(profile()), bytes);
        }
    }
}

void TestSession::saveAsHasTheLoadedBytes_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the shown file deleted") << u"deleted"_s;
    QTest::newRow("another pilot in it") << u"other pilot"_s;
    QTest::newRow("cut short") << u"short"_s;
    QTest::newRow("changing all the time") << u"changing"_s;
}

// SAVE AS when the shown file cannot give the copy: the copy is the file as loaded, with the edits.
void TestSession::saveAsHasTheLoadedBytes()
{
    QFETCH(QString, change);
    const QByteArray loaded = profileBytes(pilot());
    int version = 0;
    EditingSession &s =
        loadedSession(loaded, instant([&](int) {
                          if (change == u"changing"_s)
                              writeFile(profile(), profileBytes(pilot(), 300, ++version));
                      }));
    if (change == u"deleted"_s) {
        QVERIFY(QFile::remove(profile()));
    } else if (change == u"other pilot"_s) {
        QByteArray other = profileBytes(afterAMission());
        other.replace(4, 19, QByteArray("Tamsin Vey").leftJustified(19, '\0'));
        writeFile(profile(), other);
    } else if (change == u"short"_s) {
        writeFile(profile(), loaded.left(100));
    } else {
        writeFile(profile(), profileBytes(pilot(), 300, 40));
    }
    PlayerProfile edited = s.loaded().profile;
    edited.Rank = 11;
    const QString copy = path(u"Copy.sav"_s);
    const SaveResult result =
        saveEditsAs({.from = s.saveRequest(edited), .target = copy.toStdString()});
    QCOMPARE(result.status, SaveStatus::Written);
    QByteArray expected = loaded;
    expected[49] = char(11);
    QCOMPARE(readFile(copy), expected);
}

void TestSession::followingAChange_data()
{
    QTest::addColumn<bool>("edits");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("look");
    using L = EditingSession::Look;
    QTest::newRow("no edits: the file is shown") << false << u"mission"_s << int(L::Shown);
    QTest::newRow("edits stay on top of the file") << true << u"mission"_s << int(L::Shown);
    QTest::newRow("edits kept from another pilot") << true << u"other pilot"_s << int(L::KeptEdits);
    QTest::newRow("no edits: another pilot shown") << false << u"other pilot"_s << int(L::Shown);
    QTest::newRow("written back as it was") << true << u"same"_s << int(L::Unchanged);
    QTest::newRow("stays broken: told once") << true << u"broken"_s << int(L::Failed);
}

// A change on disk while the profile is shown: looked at until two looks agree, then followed
// with the edits kept; a file that stays broken is told once.
void TestSession::followingAChange()
{
    QFETCH(bool, edits);
    QFETCH(QString, change);
    QFETCH(int, look);
    const QByteArray loaded = profileBytes(pilot());
    EditingSession &s = loadedSession(loaded);
    PlayerProfile edited = s.loaded().profile;
    if (edits)
        edited.Medals[medalIndexOfMission(5)] = 3;
    QByteArray now = loaded;
    if (change == u"mission"_s)
        now = profileBytes(afterAMission());
    else if (change == u"other pilot"_s)
        now.replace(4, 19, QByteArray("Tamsin Vey").leftJustified(19, '\0'));
    else if (change == u"broken"_s)
        now = loaded.left(60);
    writeFile(profile(), now);

    const EditingSession::LookResult first = s.lookAgain(edited);
    if (change != u"same"_s)
        QCOMPARE(int(first.look), int(EditingSession::Look::Waiting)); // one look is no proof
    const EditingSession::LookResult result = settle(s, edited);
    QCOMPARE(int(result.look), look);
    if (result.look == EditingSession::Look::Shown) {
        PlayerProfile expected = recordOf(now);
        if (edits)
            expected.Medals[medalIndexOfMission(5)] = 3;
        QCOMPARE(result.shown, expected);
        QCOMPARE(s.loaded().bytes.size(), std::size_t(now.size()));
        QCOMPARE(s.lookAgain(edited).look, EditingSession::Look::Unchanged);
    }
    if (result.look == EditingSession::Look::Failed) {
        QVERIFY2(QString::fromStdString(result.error).contains(u"it has 60 bytes"_s),
                 result.error.c_str());
        QCOMPARE(int(settle(s, edited).look), int(EditingSession::Look::Unchanged));
        // Whole again: its message is out of date.
        writeFile(profile(), loaded);
        const EditingSession::LookResult back = settle(s, edited);
        QCOMPARE(int(back.look), int(EditingSession::Look::Shown));
        QVERIFY(back.recovered);
    }
}

void TestSession::fileBeingWrittenWhenSteppedTo_data()
{
    QTest::addColumn<int>("wholeAfterLooks"); // looks at the empty file before it is whole
    QTest::newRow("whole after a look") << 1;
    QTest::newRow("whole after the patience") << 200;
}

// Stepping to a profile that the game has just emptied: looked at again for a few seconds, told
// as broken after that, and shown once it is whole, the message then out of date.
void TestSession::fileBeingWrittenWhenSteppedTo()
{
    QFETCH(int, wholeAfterLooks);
    writeFile(path(u"Player_01.sav"_s), profileBytes(pilot()));
    writeFile(path(u"Player_02.sav"_s), QByteArray());
    EditingSession s(instant());
    (void)s.openFiles({profile().toStdString(), path(u"Player_02.sav"_s).toStdString()});
    QCOMPARE(int(s.load().look), int(EditingSession::Look::Shown));
    QVERIFY(s.step(1));
    EditingSession::LookResult look = s.load();
    QCOMPARE(int(look.look), int(EditingSession::Look::Waiting));
    QVERIFY(!s.hasLoaded());
    int failed = 0;
    for (int i = 1; i < wholeAfterLooks; ++i)
        failed += s.lookAgain({}).look == EditingSession::Look::Failed;
    QCOMPARE(failed, wholeAfterLooks > 1 ? 1 : 0);
    const QByteArray whole = profileBytes(afterAMission());
    writeFile(path(u"Player_02.sav"_s), whole);
    look = s.lookAgain({});
    QCOMPARE(int(look.look), int(EditingSession::Look::Shown));
    QCOMPARE(look.recovered, failed > 0);
    QCOMPARE(look.shown, recordOf(whole));
    QVERIFY(s.hasLoaded());
}

// The values asked for are what the file holds afterwards, also where the file held them when it
// was read and another program changed them before the save; fields not named keep its values.
void TestSession::valuesAskedForAreWritten()
{
    const QByteArray read = profileBytes(pilot()); // lasers on
    writeFile(profile(), read);
    SaveRequest request;
    request.path = profile().toStdString();
    request.loaded = ReadProfileState(request.path, ProfileRead::Whole);
    request.edited = request.loaded.profile; // lasers=on, as they were
    request.fields = {Field{FieldKind::Item, 0}};
    request.waiting = instant();
    PlayerProfile byGame = afterAMission();
    byGame.ItemFlags[0] = 0;
    writeFile(profile(), profileBytes(byGame));
    const SaveResult result = saveEdits(request);
    QCOMPARE(result.status, SaveStatus::Written);
    byGame.ItemFlags[0] = 1;
    QCOMPARE(readFile(profile()), profileBytes(byGame));
    QCOMPARE(result.overruled, std::vector<Field>{request.fields});
}

// Our temporary files that a crash left behind go at the next save in their folder: only those
// of our pattern, regular files, older than a minute.
void TestSession::leftoverTemporariesGo()
{
    const auto age = [&](const QString &name, int seconds) {
        const QString file = path(name);
        writeFile(file, "left over");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                              QFileDevice::FileModificationTime));
    };
    age(u".veltrix-ab12cd34.tmp"_s, 120);  // ours, old: goes
    age(u".veltrix-0f0f0f0f.tmp"_s, 3600); // goes
    age(u".veltrix-ab12cd35.tmp"_s, 5);    // a save running now may own it
    age(u".veltrix-ab12cd3.tmp"_s, 120);   // not our pattern
    age(u"veltrix-ab12cd34.tmp"_s, 120);
    QVERIFY(QDir().mkdir(path(u".veltrix-0000aaaa.tmp"_s)));
    EditingSession &s = loadedSession(profileBytes(pilot()));
    PlayerProfile edited = s.loaded().profile;
    edited.Rank = 1;
    QCOMPARE(saveEdits(s.saveRequest(edited)).status, SaveStatus::Written);
    const QStringList left =
        QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(left, (QStringList{u".veltrix-0000aaaa.tmp"_s, u".veltrix-ab12cd3.tmp"_s,
                                u".veltrix-ab12cd35.tmp"_s, u"Player_01.prv"_s, u"Player_01.sav"_s,
                                u"veltrix-ab12cd34.tmp"_s}));
}

void TestSession::messagesNameOnlyABackupThatExists_data()
{
    QTest::addColumn<bool>("backupExists");
    QTest::addColumn<bool>("edits");
    QTest::newRow("edits, a backup there") << true << true;
    QTest::newRow("edits, no backup") << false << true;
    QTest::newRow("no edits, no backup") << false << false;
}

// A read-only profile: a save with edits says what became of the backup only when there is
// one; a save with nothing to change needs no writing, and is no failure.
void TestSession::messagesNameOnlyABackupThatExists()
{
    QFETCH(bool, backupExists);
    QFETCH(bool, edits);
    EditingSession &s = loadedSession(profileBytes(pilot()));
    if (backupExists)
        writeFile(path(u"Player_01.prv"_s), "old");
    QVERIFY(QFile::setPermissions(profile(), QFile::ReadOwner | QFile::ReadGroup));
    PlayerProfile edited = s.loaded().profile;
    if (edits)
        edited.Rank = 1;
    QString message;
    SaveResult result;
    try {
        result = saveEdits(s.saveRequest(edited));
    } catch (const FileOpenError &e) {
        message = QString::fromUtf8(e.what());
    }
    if (!edits) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(result.status, SaveStatus::NothingToChange);
        return;
    }
    QCOMPARE(message, u"Cannot open file "_s + profile() +
                          u": it is read-only. Nothing was saved"_s +
                          (backupExists ? u", and the backup "_s + path(u"Player_01.prv"_s) +
                                              u" was left as it was."_s
                                        : u"."_s));
}

void TestSession::historyGoesBackToTheLastLoad_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("rankUndone"); // the rank after an undo; -1: nothing was undone
    QTest::newRow("a step to another pilot") << u"step"_s << -1;
    QTest::newRow("a step to a file being written") << u"step to empty"_s << -1;
    QTest::newRow("Open") << u"open"_s << -1;
    QTest::newRow("the game wrote the file, nothing edited: a reload") << u"reload"_s << -1;
    QTest::newRow("a save keeps the history") << u"save"_s << 4;
    QTest::newRow("another pilot in the file keeps the edits and their history")
        << u"other pilot"_s << 4;
}

// The rank stepped from 4 to 9, then something happens; an undo takes the rank back only if it
// did not begin a new history.
void TestSession::historyGoesBackToTheLastLoad()
{
    QFETCH(QString, event);
    QFETCH(int, rankUndone);
    const QString second = path(u"Player_02.sav"_s);
    writeFile(second, event == u"step to empty"_s ? QByteArray() : profileBytes(pilot()));
    EditingSession &s = loadedSession(profileBytes(pilot()));
    (void)s.openFiles({profile().toStdString(), second.toStdString()});
    QCOMPARE(int(s.load().look), int(EditingSession::Look::Shown));
    PlayerProfile shown = s.loaded().profile;
    shown.Rank = 9;
    s.edited(shown);

    EditingSession::LookResult look;
    if (event.startsWith(u"step"_s)) {
        QVERIFY(s.step(1));
        look = s.load();
    } else if (event == u"open"_s) {
        QVERIFY(s.openFiles({second.toStdString()}).empty());
        look = s.load();
    } else if (event == u"reload"_s) {
        const SaveResult saved = saveEdits(s.saveRequest(shown));
        QCOMPARE(saved.status, SaveStatus::Written);
        shown = s.saved(saved, shown, shown);
        PlayerProfile byGame = afterAMission();
        byGame.Rank = 9;
        writeFile(profile(), profileBytes(byGame));
        look = settle(s, shown);
    } else if (event == u"save"_s) {
        const SaveResult saved = saveEdits(s.saveRequest(shown));
        QCOMPARE(saved.status, SaveStatus::Written);
        shown = s.saved(saved, shown, shown);
    } else {
        QByteArray other = profileBytes(afterAMission());
        other.replace(4, 19, QByteArray("Tamsin Vey").leftJustified(19, '\0'));
        writeFile(profile(), other);
        look = settle(s, shown);
        QCOMPARE(int(look.look), int(EditingSession::Look::KeptEdits));
    }
    if (look.look == EditingSession::Look::Shown)
        shown = look.shown;
    else if (event.startsWith(u"step"_s) || event == u"open"_s || event == u"reload"_s)
        QCOMPARE(int(look.look), int(event == u"step to empty"_s ? EditingSession::Look::Waiting
                                                                 : EditingSession::Look::Shown));
    const std::optional<EditHistory::Change> undone = s.undo(shown);
    QCOMPARE(undone ? int(undone->shown.Rank) : -1, rankUndone);
    QCOMPARE(s.redo(undone ? undone->shown : shown).has_value(), rankUndone >= 0);
}

void TestSession::undoNeverBringsBackWhatTheGameReplaced_data()
{
    QTest::addColumn<bool>("bySave"); // the save finds the game's write, not the watch
    QTest::newRow("followed while shown") << false;
    QTest::newRow("found by a save") << true;
}

// The user sets mission 4's medal to gold and the rank to 5; the game flies a mission meanwhile
// and writes silver for that medal. Both undos go back to the game's values, not to those
// loaded, and a save after them leaves the file as the game wrote it.
void TestSession::undoNeverBringsBackWhatTheGameReplaced()
{
    QFETCH(bool, bySave);
    EditingSession &s = loadedSession(profileBytes(pilot()));
    const Field medal{FieldKind::Medal, 3};
    PlayerProfile shown = s.loaded().profile;
    putFieldValue(shown, medal, 3);
    s.edited(shown);
    shown.Rank = 5;
    s.edited(shown);
    PlayerProfile byGame = afterAMission();
    putFieldValue(byGame, medal, 2);

    if (bySave) {
        bool written = false;
        Faults faults([&](FileOperation at, const std::string &file, std::size_t) {
            if (at == FileOperation::Read && file == profile().toStdString() && !written) {
                written = true;
                writeFile(profile(), profileBytes(byGame));
            }
            return FileFault{};
        });
        const SaveResult saved = saveEdits(s.saveRequest(shown));
        QCOMPARE(saved.status, SaveStatus::Written);
        QVERIFY(written);
        shown = s.saved(saved, shown, shown);
    } else {
        writeFile(profile(), profileBytes(byGame));
        const EditingSession::LookResult look = settle(s, shown);
        QCOMPARE(int(look.look), int(EditingSession::Look::Shown));
        shown = look.shown;
    }
    QCOMPARE(int(fieldValue(shown, medal)), 3);
    QCOMPARE(int(shown.HighestMission), 15);

    std::optional<EditHistory::Change> undone = s.undo(shown);
    QVERIFY(undone);
    QCOMPARE(undone->fields, (std::vector<Field>{Field{FieldKind::Rank, 0}}));
    QCOMPARE(int(undone->shown.Rank), 4);
    shown = undone->shown;
    undone = s.undo(shown);
    QVERIFY(undone);
    QCOMPARE(undone->fields, std::vector<Field>{medal});
    QCOMPARE(int(fieldValue(undone->shown, medal)), 2);
    shown = undone->shown;
    QVERIFY(!s.undo(shown));
    QCOMPARE(changedFields(shown, byGame), std::vector<Field>{});

    const SaveResult saved = saveEdits(s.saveRequest(shown));
    QCOMPARE(saved.status, bySave ? SaveStatus::Written : SaveStatus::NothingToChange);
    QCOMPARE(changedFields(recordOf(readFile(profile())), byGame), std::vector<Field>{});
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
