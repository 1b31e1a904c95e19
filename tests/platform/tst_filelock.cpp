// The lock our programs take around a save: a second taker waits and gives up with a clear
// message, it is had as soon as the holder lets go, and it keeps nothing of ours from reading,
// writing or copying the file meanwhile.

#include "TestFiles.h"
#include "platform/FileCopy.h"
#include "platform/FileErrors.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <exception>
#include <string>
#include <thread>

#ifndef Q_OS_WIN
#include "Watchdog.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace veltrix;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace testfiles;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

std::span<const std::uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// What a second taker hears: empty when it got the lock (and let go of it again).
QString secondTaker(const QString &path, std::chrono::milliseconds wait)
{
    try {
        const FileLock lock(utf8(path), wait);
    } catch (const FileIoError &e) {
        return QString::fromStdString(e.what());
    } catch (const std::exception &e) {
        return u"not an I/O error: "_s + QString::fromStdString(e.what());
    }
    return {};
}

// Whether another program that asks for the lock on `path` at once is refused. Off Windows it
// asks from a process of its own: within one process, a record lock (fcntl) would be no
// obstacle, and would be lost when any descriptor of the file is closed.
bool refusedElsewhere(const QString &path)
{
#ifdef Q_OS_WIN
    return !secondTaker(path, 0ms).isEmpty();
#else
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(secondTaker(path, 0ms).contains(u"is being saved by another program"_s) ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

} // namespace

class TestFileLock : public QObject
{
    Q_OBJECT

private slots:
    void secondTakerWaitsThenGivesUp_data();
    void secondTakerWaitsThenGivesUp();
    void heldLockLetsOurOwnFilesThrough_data();
    void heldLockLetsOurOwnFilesThrough();
    void waiterTakesTheLockWhenAnotherThreadLetsGo();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
};

void TestFileLock::secondTakerWaitsThenGivesUp_data()
{
    QTest::addColumn<int>("waitMs");
    QTest::newRow("no wait") << 0;
    QTest::newRow("a short wait") << 200;
}

// While one lock is held, a second on the same file gives up when its wait runs out and says
// why; once the first lets go, the second is had, and then bars a third in turn.
void TestFileLock::secondTakerWaitsThenGivesUp()
{
    QFETCH(int, waitMs);
    const std::chrono::milliseconds wait(waitMs);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Player_01.sav"_s);
    writeFile(path, patternBytes(161));
    {
        const FileLock first(utf8(path), wait);
        QCOMPARE(secondTaker(path, wait),
                 path + u" is being saved by another program"_s);
    }
    const FileLock second(utf8(path), wait);
    QVERIFY(!secondTaker(path, 0ms).isEmpty());
    QCOMPARE(readFile(path), patternBytes(161));
}

void TestFileLock::heldLockLetsOurOwnFilesThrough_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("read") << u"read"_s;
    QTest::newRow("write") << u"write"_s;
    QTest::newRow("read and write") << u"readwrite"_s;
    QTest::newRow("back up") << u"copy"_s;
    QTest::newRow("read, then back up") << u"readcopy"_s;
}

// A save holds the lock while it reads the profile, backs it up and writes it, each through a
// handle of its own: none of them is kept out, and the lock outlasts them all.
void TestFileLock::heldLockLetsOurOwnFilesThrough()
{
    QFETCH(QString, work);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Player_01.sav"_s);
    const QString backup = dir.filePath(u"Player_01.prv"_s);
    const QByteArray before = patternBytes(161);
    writeFile(path, before);
    const QByteArray put = patternBytes(12, 5);
    QByteArray after = before;

    const FileLock lock(utf8(path), 200ms);
    try {
        if (work.contains(u"read"_s)) {
            FileStream stream(utf8(path), work.contains(u"write"_s) ? FileStream::Mode::ReadWrite
                                                                    : FileStream::Mode::Read);
            QByteArray got(161, '\0');
            QCOMPARE(stream.read({reinterpret_cast<std::uint8_t *>(got.data()), 161}),
                     std::size_t(161));
            QCOMPARE(got, before);
            if (work.contains(u"write"_s)) {
                stream.seek(40);
                stream.write(bytesOf(put));
                stream.sync();
                after.replace(40, put.size(), put);
            }
            stream.close();
        } else if (work == u"write"_s) {
            FileStream stream(utf8(path), FileStream::Mode::Write);
            stream.seek(40);
            stream.write(bytesOf(put));
            stream.sync();
            stream.close();
            after.replace(40, put.size(), put);
        }
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    if (work.contains(u"copy"_s)) {
        const CopyResult copy = copyFile(utf8(path), utf8(backup));
        QVERIFY2(copy.copied, copy.reason.c_str());
        QCOMPARE(readFile(backup), before);
    }
    QCOMPARE(readFile(path), after);
    QVERIFY(refusedElsewhere(path));
}

// A save waiting for another to end goes on as soon as that one lets go, well within its wait.
void TestFileLock::waiterTakesTheLockWhenAnotherThreadLetsGo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Player_01.sav"_s);
    writeFile(path, patternBytes(161));

    std::atomic<bool> holding = false;
    std::atomic<bool> waiting = false;
    std::atomic<bool> letGo = false;
    std::atomic<bool> released = false;
    std::string holderFailed;
    std::thread holder([&] {
        try {
            const FileLock lock(utf8(path));
            holding = true;
            while (!letGo)
                std::this_thread::sleep_for(5ms);
            released = true;
        } catch (const std::exception &e) {
            holderFailed = e.what();
            holding = true;
        }
    });
    while (!holding)
        std::this_thread::sleep_for(5ms);

    std::string failed;
    bool tookItHeld = true;
    std::thread waiter([&] {
        waiting = true;
        try {
            const FileLock lock(utf8(path), 10s);
            tookItHeld = !released;
        } catch (const std::exception &e) {
            failed = e.what();
        }
    });
    // Let the waiter find the lock held, then let go of it.
    while (!waiting)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);
    letGo = true;
    holder.join();
    waiter.join();
    QVERIFY2(holderFailed.empty(), holderFailed.c_str());
    QVERIFY2(failed.empty(), failed.c_str());
    QVERIFY(!tookItHeld);
}

void TestFileLock::refusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"missing"_s << u"no such file"_s;
    QTest::newRow("folder missing") << u"nofolder"_s << u"no such file"_s;
    QTest::newRow("a folder") << u"folder"_s << u"it is a folder"_s;
#ifndef Q_OS_WIN
    QTest::newRow("a FIFO without a writer")
        << u"fifo"_s << u"it is a named pipe (FIFO), not a file"_s;
#endif
}

// Only a regular file is locked; anything else is refused at once, as FileStream refuses it.
void TestFileLock::refusesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(u"Player_01.sav"_s);
    if (kind == u"nofolder"_s)
        path = dir.filePath(u"gone/Player_01.sav"_s);
    else if (kind == u"folder"_s)
        QVERIFY(QDir().mkdir(path));
#ifndef Q_OS_WIN
    else if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    const Watchdog watchdog;
#endif
    QString refusal;
    try {
        const FileLock lock(utf8(path), 200ms);
    } catch (const FileOpenError &e) {
        refusal = QString::fromStdString(e.what());
    } catch (const std::exception &e) {
        refusal = u"not an open error: "_s + QString::fromStdString(e.what());
    }
    QCOMPARE(refusal, u"Cannot open file "_s + path + u": "_s + reason);
}

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
