// Opening a file for the profile reader and writer: it never blocks, anything but a regular
// file is refused, and every refusal names the file and the system's reason.

#include "TestFiles.h"
#include "Unprivileged.h"
#include "Watchdog.h"
#include "platform/FileErrors.h"
#include "platform/FileFaults.h"
#include "platform/FileStream.h"
#include "profile/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

using namespace testfiles;

// What the reader or the writer says about `path`; empty when it did not refuse to open it.
std::string openRefusal(const std::string &path, bool write)
{
    const Watchdog watchdog;
    PlayerProfile p;
    try {
        if (write)
            WriteProfile(path, p);
        else
            ReadProfile(path, p);
    } catch (const FileOpenError &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("not an open error: ") + e.what();
    }
    return {};
}

} // namespace

class TestFileStream : public QObject
{
    Q_OBJECT

private slots:
    void refusedOpenNamesTheReason_data();
    void refusedOpenNamesTheReason();
    void failingCloseSaysWhatFailed_data();
    void failingCloseSaysWhatFailed();
    void syncSaysWhatFailed_data();
    void syncSaysWhatFailed();
};

void TestFileStream::refusedOpenNamesTheReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("reason");
    for (const bool write : {false, true}) {
        const char *side = write ? "writer" : "reader";
        const auto row = [&](const char *what, const char *kind, const QString &reason) {
            QTest::addRow("%s: %s", side, what) << QString::fromLatin1(kind) << write << reason;
        };
        row("missing", "missing", u"no such file"_s);
        row("folder missing", "nofolder", u"no such file"_s);
        row("a folder", "folder", u"it is a folder"_s);
        row("a FIFO without a writer", "fifo", u"it is a named pipe (FIFO), not a file"_s);
        row("a socket", "socket", u"it is a socket, not a file"_s);
        row("a device", "device", u"it is a device, not a file"_s);
        row("no permission", "noaccess", u"permission denied"_s);
    }
    QTest::newRow("writer: read-only") << u"readonly"_s << true << u"it is read-only"_s;
}

void TestFileStream::refusedOpenNamesTheReason()
{
    QFETCH(QString, kind);
    QFETCH(bool, write);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(u"Player_10.sav"_s);
    const QByteArray file = QFile::encodeName(path);
    testfiles::Unprivileged user;
    if (kind == u"nofolder"_s) {
        path = dir.filePath(u"gone/Player_10.sav"_s);
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(file.constData(), 0644), 0);
    } else if (kind == u"socket"_s) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(std::size_t(file.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, file.constData(), std::size_t(file.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (kind == u"device"_s) {
        path = u"/dev/null"_s;
    } else if (kind == u"noaccess"_s || kind == u"readonly"_s) {
        writeFile(path, patternBytes(161));
        QCOMPARE(::chmod(file.constData(), kind == u"noaccess"_s ? 0 : 0444), 0);
    }

    std::string refusal;
    if (kind == u"noaccess"_s) {
        if (!user.available())
            QSKIP(qPrintable(user.why));
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const auto answer = user.run([&] { return openRefusal(path.toStdString(), write); });
        QVERIFY2(answer, "the child running as another user failed");
        refusal = *answer;
    } else {
        refusal = openRefusal(path.toStdString(), write);
    }
    QCOMPARE(QString::fromStdString(refusal), u"Cannot open file "_s + path + u": "_s + reason);
    if (kind == u"fifo"_s || kind == u"socket"_s) {
        // Still what it was: nothing was put in its place.
        struct stat st
        {
        };
        QCOMPARE(::lstat(file.constData(), &st), 0);
        QVERIFY(kind == u"fifo"_s ? S_ISFIFO(st.st_mode) : S_ISSOCK(st.st_mode));
    }
}

void TestFileStream::failingCloseSaysWhatFailed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("after reading") << int(FileStream::Mode::Read) << u"Cannot read file "_s;
    QTest::newRow("after writing") << int(FileStream::Mode::Write) << u"Cannot write file "_s;
    QTest::newRow("after both") << int(FileStream::Mode::ReadWrite) << u"Cannot write file "_s;
}

void TestFileStream::failingCloseSaysWhatFailed()
{
    QFETCH(int, mode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Player_01.sav"_s);
    writeFile(path, patternBytes(161));
    setFileFaultHook([](FileOperation operation, const std::string &, std::size_t) {
        return operation == FileOperation::Close ? FileFault{EIO, 0} : FileFault{};
    });
    QString what;
    try {
        FileStream stream(path.toStdString(), FileStream::Mode(mode));
        stream.close();
    } catch (const FileIoError &e) {
        what = QString::fromStdString(e.what());
    }
    setFileFaultHook({});
    QCOMPARE(what, message + path + u": "_s + QString::fromLocal8Bit(std::strerror(EIO)));
}

void TestFileStream::syncSaysWhatFailed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("error"); // what the disk fails the flush with; 0: it does not
    QTest::addColumn<int>("asked"); // how often the stream asks before it flushes
    QTest::newRow("after writing") << int(FileStream::Mode::Write) << 0 << 1;
    QTest::newRow("after both") << int(FileStream::Mode::ReadWrite) << 0 << 1;
    QTest::newRow("failing after writing") << int(FileStream::Mode::Write) << EIO << 1;
    QTest::newRow("failing after both, disk full")
        << int(FileStream::Mode::ReadWrite) << ENOSPC << 1;
    QTest::newRow("after reading: nothing to flush") << int(FileStream::Mode::Read) << EIO << 0;
}

// A flush the disk refuses is a failed write of the file, named with the system's reason; one
// that goes through leaves the bytes written where they were put.
void TestFileStream::syncSaysWhatFailed()
{
    QFETCH(int, mode);
    QFETCH(int, error);
    QFETCH(int, asked);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Player_01.sav"_s);
    const QByteArray before = patternBytes(161);
    writeFile(path, before);
    const QByteArray put = patternBytes(20, 7);
    int syncs = 0;
    setFileFaultHook([&](FileOperation operation, const std::string &file, std::size_t) {
        if (operation != FileOperation::Sync || file != path.toStdString())
            return FileFault{};
        ++syncs;
        return FileFault{error, 0};
    });
    QString what;
    try {
        FileStream stream(path.toStdString(), FileStream::Mode(mode));
        if (FileStream::Mode(mode) != FileStream::Mode::Read) {
            stream.seek(100);
            stream.write(std::span(reinterpret_cast<const std::uint8_t *>(put.constData()),
                                   std::size_t(put.size())));
        }
        stream.sync();
        stream.close();
    } catch (const FileIoError &e) {
        what = QString::fromStdString(e.what());
    }
    setFileFaultHook({});
    QCOMPARE(syncs, asked);
    if (error && asked) {
        QCOMPARE(what, u"Cannot write file "_s + path + u": "_s +
                           QString::fromLocal8Bit(std::strerror(error)));
    } else {
        QVERIFY2(what.isEmpty(), qPrintable(what));
        QByteArray after = before;
        if (FileStream::Mode(mode) != FileStream::Mode::Read)
            after.replace(100, put.size(), put);
        QCOMPARE(readFile(path), after);
    }
}

QTEST_GUILESS_MAIN(TestFileStream)
#include "tst_filestream.moc"
