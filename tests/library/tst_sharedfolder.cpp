// A profile in a folder that two users share (group-writable, as a family's game folder may
// be): while one saves, the other swaps the profile for a symbolic link to another file of the
// first. The save never writes through that link. Needs root, to be the two users; reports
// itself skipped otherwise.

#include "TestFiles.h"
#include "library/Saving.h"

#include "platform/FileFaults.h"
#include "profile/ProfileLayout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

using namespace testfiles;

const char *const kGroup = "veltrix-share";
const char *const kEditor = "veltrix-editor";
const char *const kOther = "veltrix-other";

struct User
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user, made (in the shared group) when it does not exist yet.
std::optional<User> user(const char *name)
{
    if (!::getpwnam(name) &&
        QProcess::execute(u"useradd"_s, {u"--system"_s, u"--no-create-home"_s, u"--gid"_s,
                                         QString::fromLatin1(kGroup), QString::fromLatin1(name)}) !=
            0)
        return std::nullopt;
    const passwd *found = ::getpwnam(name);
    if (!found)
        return std::nullopt;
    return User{found->pw_uid, found->pw_gid};
}

// Runs `piece` in a child process as `as`; its exit status is its answer (0 for yes).
pid_t runAs(const User &as, const std::function<bool()> &piece)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)
            ::_exit(3);
        ::_exit(piece() ? 0 : 1);
    }
    return child;
}

int statusOf(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void chown(const QString &path, const User &to)
{
    QCOMPARE(::chown(QFile::encodeName(path).constData(), to.uid, to.gid), 0);
}

} // namespace

Q_DECLARE_METATYPE(veltrix::FileOperation)

class TestSharedFolder : public QObject
{
    Q_OBJECT

private slots:
    void linkSwappedInDuringASaveIsNotWrittenThrough_data();
    void linkSwappedInDuringASaveIsNotWrittenThrough();
};

void TestSharedFolder::linkSwappedInDuringASaveIsNotWrittenThrough_data()
{
    QTest::addColumn<FileOperation>("op");
    QTest::newRow("swapped before the first check") << FileOperation::Read;
    QTest::newRow("swapped between the checks and the write") << FileOperation::Write;
}

void TestSharedFolder::linkSwappedInDuringASaveIsNotWrittenThrough()
{
    QFETCH(FileOperation, op);
    if (!::getgrnam(kGroup))
        QCOMPARE(QProcess::execute(u"groupadd"_s, {u"--system"_s, QString::fromLatin1(kGroup)}), 0);
    const std::optional<User> editor = user(kEditor);
    const std::optional<User> other = user(kOther);
    QVERIFY2(editor && other, "the two users could not be made");

    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // The shared folder: both users may make and remove files in it.
    const QString shared = dir.filePath(u"PlayerProfiles"_s);
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(::chown(QFile::encodeName(shared).constData(), 0, editor->gid), 0);
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    // The editor's own file elsewhere, the same pilot (a copy it keeps): what a link would
    // make the save write into.
    const QString mine = dir.filePath(u"mine"_s);
    QVERIFY(QDir().mkdir(mine));
    chown(mine, *editor);
    const QByteArray bytes = patternBytes(300, 2);
    const QString profile = shared + u"/Player_01.sav"_s;
    const QString kept = mine + u"/Player_01.sav"_s;
    writeFile(profile, bytes);
    writeFile(kept, bytes);
    chown(profile, *editor);
    chown(kept, *editor);

    int go[2], done[2];
    QCOMPARE(::pipe(go), 0);
    QCOMPARE(::pipe(done), 0);
    // The other user waits for its moment, then swaps the profile for a link.
    const pid_t swapper = runAs(*other, [&] {
        char c = 0;
        if (::read(go[0], &c, 1) != 1)
            return false;
        const QByteArray name = QFile::encodeName(profile);
        const bool swapped = ::unlink(name.constData()) == 0 &&
                             ::symlink(QFile::encodeName(kept).constData(), name.constData()) == 0;
        return ::write(done[1], "x", 1) == 1 && swapped;
    });
    const pid_t saver = runAs(*editor, [&] {
        PlayerProfile loaded;
        ReadProfile(profile.toStdString(), loaded);
        PlayerProfile edited = loaded;
        edited.Rank = std::uint8_t(loaded.Rank + 1);
        bool sent = false;
        setFileFaultHook([&](FileOperation at, const std::string &, std::size_t) {
            if (at == op && !sent) {
                sent = true;
                char c = 0;
                if (::write(go[1], "x", 1) != 1 || ::read(done[0], &c, 1) != 1)
                    ::_exit(4);
            }
            return FileFault{};
        });
        try {
            (void)saveProfile(profile.toStdString(), loaded, edited);
        } catch (const std::exception &e) {
            // Refused: the name is a link now, to a file that is not the one that was read.
            return sent && std::string(e.what()).find("symbolic link") != std::string::npos;
        }
        return false; // saved: through the link
    });
    QCOMPARE(statusOf(swapper), 0);
    QCOMPARE(statusOf(saver), 0);
    QCOMPARE(readFile(kept), bytes);
    QVERIFY(QFileInfo(profile).isSymLink());
}

int main(int argc, char *argv[])
{
    if (::geteuid() != 0) {
        std::printf("SKIP: needs root, to act as two users of a shared folder\n");
        return 77;
    }
    QCoreApplication app(argc, argv);
    TestSharedFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedfolder.moc"
