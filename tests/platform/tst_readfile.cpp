// The reader of other programs' small files: every byte as it stands, nothing beyond the limit,
// and nothing but regular files (a pipe in a file's place must not block the start).

#include "platform/ReadFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

using Bytes = std::optional<std::string>;
Q_DECLARE_METATYPE(Bytes)

class TestReadFile : public QObject
{
    Q_OBJECT

private slots:
    void readsSmallRegularFiles_data();
    void readsSmallRegularFiles();
};

void TestReadFile::readsSmallRegularFiles_data()
{
    QTest::addColumn<QString>("kind"); // file, folder, fifo or missing
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qulonglong>("limit");
    QTest::addColumn<Bytes>("expected");

    const QByteArray mixed("\"0\"\r\n{\0\xff\x80\n}\r\x1a", 13);
    const QByteArray large(100'000, 'v'); // several of the reader's chunks
    QTest::newRow("empty") << u"file"_s << u"a.vdf"_s << QByteArray() << 10ull << Bytes("");
    QTest::newRow("every byte as it is")
        << u"file"_s << u"a.vdf"_s << mixed << 100ull << Bytes(mixed.toStdString());
    QTest::newRow("non-ASCII name") << u"file"_s << u"Halv\u00f6rn \u00e6\u00f8/a.vdf"_s << mixed
                                    << 100ull << Bytes(mixed.toStdString());
    QTest::newRow("several chunks")
        << u"file"_s << u"a.vdf"_s << large << 200'000ull << Bytes(large.toStdString());
    QTest::newRow("exactly the limit")
        << u"file"_s << u"a.vdf"_s << large << 100'000ull << Bytes(large.toStdString());
    QTest::newRow("one byte beyond") << u"file"_s << u"a.vdf"_s << large << 99'999ull << Bytes();
    QTest::newRow("beyond, in the first chunk")
        << u"file"_s << u"a.vdf"_s << mixed << 12ull << Bytes();
    QTest::newRow("missing") << u"missing"_s << u"a.vdf"_s << QByteArray() << 10ull << Bytes();
    QTest::newRow("folder") << u"folder"_s << u"a.vdf"_s << QByteArray() << 10ull << Bytes();
#ifndef Q_OS_WIN
    // Opened plainly, a pipe without a writer would wait for one for ever.
    QTest::newRow("pipe") << u"fifo"_s << u"a.vdf"_s << QByteArray() << 10ull << Bytes();
#endif
}

void TestReadFile::readsSmallRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qulonglong, limit);
    QFETCH(Bytes, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (kind == u"file"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"fifo"_s) {
#ifndef Q_OS_WIN
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    }

    const Bytes got = veltrix::readSmallFile(std::filesystem::path(path.toStdU16String()), limit);
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        QVERIFY(*got == *expected);
}

QTEST_GUILESS_MAIN(TestReadFile)
#include "tst_readfile.moc"
