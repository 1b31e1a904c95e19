// The mark search of the registry reader: each kernel this processor runs finds the marks
// listed here, in buffers at every alignment, with marks and backslash runs at the edges of
// the 64-byte blocks, and through the chunked reader with its chunks ending anywhere.

#include "platform/RegistryMarks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <memory>

using namespace veltrix;

namespace {

// The needle letters the generated cases use, as many as a needle may have.
const QByteArray kLetters =
    QByteArray("morvaneentertainmentcompanyllchalvornqwertyuiopasdfghjkl").left(kMarkNeedleMax);

// `text` with every other letter in upper case.
QByteArray mixedCase(QByteArray text)
{
    for (qsizetype i = 0; i < text.size(); i += 2)
        text[i] = char(QChar::toUpper(uchar(text[i])));
    return text;
}

// The marks `kernel` finds in `data`, placed `align` bytes past a 64-byte boundary after a line
// end and followed by the zero pad, as offsets into `data`. A backslash run counts once, at its
// first backslash (a kernel may stop anywhere in it).
QList<int> marksOf(const QByteArray &data, const QByteArray &needle, MarkKernel kernel, int align)
{
    std::vector<unsigned char> storage(std::size_t(data.size()) + 3 * 64 + kMarkPad);
    unsigned char *aligned = storage.data() + (64 - std::uintptr_t(storage.data()) % 64) % 64;
    unsigned char *b = aligned + 64 + align - 1;
    b[0] = '\n';
    std::memcpy(b + 1, data.constData(), std::size_t(data.size()));
    const std::size_t end = 1 + std::size_t(data.size());
    const std::string_view wanted(needle.constData(), std::size_t(needle.size()));
    QList<int> marks;
    for (std::size_t pos = 1;;) {
        const std::size_t mark = nextMark(b, pos, end, end, wanted, kernel);
        if (mark >= end)
            break;
        std::size_t first = mark;
        while (b[first] == '\\' && b[first - 1] == '\\')
            --first;
        marks << int(first - 1);
        pos = mark + 1;
        while (b[mark] == '\\' && pos < end && b[pos] == '\\')
            ++pos;
    }
    return marks;
}

// A file's lines, each with whether it holds a mark of the short needle ("morvane") and of
// the long one ("morvane entertainment company llc").
struct Line
{
    QByteArray text;
    bool shortMark;
    bool longMark;
};

const QByteArray kShort = "morvane";
const QByteArray kLong = "morvane entertainment company llc";

std::vector<Line> registryLines()
{
    std::vector<Line> lines = {
        {"WINE REGISTRY Version 2", false, false},
        {R"([Software\\Classes\\.txt] 1700000000)", false, false},
        {R"([Software\\Morvane Entertainment Company LLC\\Halvorn] 1)", true, true},
        {R"("UNC"="\\\\server\\share")", false, false},
        {R"("Three"="\\\x41")", true, true},
        {R"([SOFTWARE\\MORVANE] 1)", true, false},
        {R"("Blob"=hex:01,02,\)", false, false},
        {"  03,04", false, false},
        {R"("Five"="\\\\\q")", true, true},
        {"\"Spoilt\"=\"x\\\r", false, false},
        {"morvan morvanf m o r v a n e", false, false},
        {"xmOrVaNex morvane entertainment company ll", true, false},
        {R"("One"="\x")", true, true},
    };
    // Filler of every length up to past a block, so that marks fall at each place of a block.
    for (int i = 0; i < 70; ++i)
        lines.push_back({QByteArray(i, '.'), false, false});
    lines.push_back({QByteArray(1000, 'x') + "\\q", true, true}); // longer than small chunks
    // No line end after it: the needle in the last bytes of the file.
    lines.push_back({"the end MORVANE ENTERTAINMENT COMPANY LLC", true, true});
    return lines;
}

QByteArray joined(const std::vector<Line> &lines, const QByteArray &lineEnd)
{
    QByteArray out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += lines[i].text + (i + 1 < lines.size() ? lineEnd : QByteArray());
    return out;
}

// The lines the reader gives for the marked ones: a CRLF line keeps its '\r'.
QList<QByteArray> markedLines(const std::vector<Line> &lines, const QByteArray &lineEnd,
                              bool longNeedle)
{
    QList<QByteArray> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (longNeedle ? lines[i].longMark : lines[i].shortMark)
            out << lines[i].text + (i + 1 < lines.size() ? lineEnd.chopped(1) : QByteArray());
    }
    return out;
}

QString listed(const QList<int> &marks)
{
    QStringList out;
    for (const int mark : marks)
        out << QString::number(mark);
    return QLatin1Char('{') + out.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

class TestRegistryMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyKernelFindsTheMarks_data();
    void everyKernelFindsTheMarks();
    void readerStopsAtMarkedLines_data();
    void readerStopsAtMarkedLines();
    void readerPassesOverLongLines_data();
    void readerPassesOverLongLines();
};

void TestRegistryMarks::initTestCase()
{
    QStringList names;
    for (const MarkKernel kernel : availableMarkKernels())
        names << QString::fromLatin1(markKernelName(kernel));
    qInfo("Kernels this processor runs: %s", qPrintable(names.join(QStringLiteral(", "))));
}

void TestRegistryMarks::everyKernelFindsTheMarks_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QList<int>>("marks");

    QTest::newRow("the needle in any case, among near misses")
        << QByteArray("morvanf Morvane x mORVANE morvan") << QByteArray("morvane")
        << QList<int>{8, 18};
    QTest::newRow("a needle of signs, and bytes that fold onto them")
        << QByteArray("V1.0 v1n0 v1.\x10 v1.0") << QByteArray("v1.0") << QList<int>{0, 15};
    QTest::newRow("a one-letter needle")
        << QByteArray("aXbx") << QByteArray("x") << QList<int>{1, 3};
    QTest::newRow("the longest needle")
        << "." + mixedCase(kLetters) + "." << kLetters << QList<int>{1};
    QTest::newRow("NUL and bytes above 127 around the needle")
        << QByteArray("\0\xC3morvane\xFF\0", 11) << QByteArray("morvane") << QList<int>{2};
    QTest::newRow("the needle in the last bytes")
        << QByteArray("....xmorvane") << QByteArray("morvane") << QList<int>{5};
    QTest::newRow("an escape in the last bytes")
        << QByteArray("....\\x") << QByteArray("q") << QList<int>{4};
    QTest::newRow("a backslash before a line end or at the end")
        << QByteArray("a\\\nb\\\r\nc\\") << QByteArray("q") << QList<int>{};
    QList<int> dense;
    QByteArray denseData;
    for (int i = 0; i < 24; ++i) {
        dense << int(denseData.size()) << int(denseData.size()) + 4;
        denseData += "\\x..Morvane.\\\\.";
    }
    QTest::newRow("marks every few bytes over many blocks")
        << denseData << QByteArray("morvane") << dense;

    // Block edges are counted from where the search starts.
    for (const int at : {0, 1, 31, 32, 61, 62, 63, 64, 65, 126, 127, 128}) {
        for (int run = 1; run <= 5; ++run) {
            QTest::addRow("a run of %d backslashes at %d", run, at)
                << QByteArray(at, '.') + QByteArray(run, '\\') + "q" + QByteArray(140, '.')
                << QByteArray("morvane") << (run % 2 ? QList<int>{at} : QList<int>{});
        }
        for (const int length : {1, 2, 7, int(kMarkNeedleMax)}) {
            const QByteArray needle = kLetters.left(length);
            QTest::addRow("a needle of %d at %d", length, at)
                << QByteArray(at, '.') + mixedCase(needle) + QByteArray(140, '.') << needle
                << QList<int>{at};
        }
    }
}

void TestRegistryMarks::everyKernelFindsTheMarks()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, needle);
    QFETCH(QList<int>, marks);
    for (const MarkKernel kernel : availableMarkKernels()) {
        for (int align = 0; align < 64; ++align) {
            const QList<int> found = marksOf(data, needle, kernel, align);
            if (found != marks)
                QFAIL(qPrintable(QStringLiteral("%1 kernel, start %2 bytes past a block: found "
                                                "%3, not %4")
                                     .arg(QString::fromLatin1(markKernelName(kernel)))
                                     .arg(align)
                                     .arg(listed(found), listed(marks))));
        }
    }
}

void TestRegistryMarks::readerStopsAtMarkedLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QList<QByteArray>>("lines");

    const std::vector<Line> lines = registryLines();
    QTest::newRow("LF") << joined(lines, "\n") << kShort << markedLines(lines, "\n", false);
    QTest::newRow("CRLF") << joined(lines, "\r\n") << kShort << markedLines(lines, "\r\n", false);
    // A longer needle holds more bytes back at a chunk's end.
    QTest::newRow("a needle of 33")
        << joined(lines, "\n") << kLong << markedLines(lines, "\n", true);
}

// Chunks of every size up to a few blocks: each line end, escape and needle comes to lie
// across a chunk's end for some of them.
void TestRegistryMarks::readerStopsAtMarkedLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, needle);
    QFETCH(QList<QByteArray>, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("system.reg"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();
    std::vector<std::size_t> chunks{RegistryText::kChunk};
    for (std::size_t chunk = 1; chunk <= 260; ++chunk)
        chunks.push_back(chunk);
    const std::string_view wanted(needle.constData(), std::size_t(needle.size()));
    for (const MarkKernel kernel : availableMarkKernels()) {
        for (const std::size_t chunk : chunks) {
            const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(
                std::fopen(QFile::encodeName(path).constData(), "rb"), &std::fclose);
            QVERIFY(in);
            RegistryText text(in.get(), kernel, chunk);
            QList<QByteArray> stops;
            while (text.skipToMark(wanted)) {
                const std::optional<std::string_view> line = text.line();
                QVERIFY(line);
                stops << QByteArray(line->data(), qsizetype(line->size()));
            }
            QVERIFY(!text.failed());
            if (stops != lines)
                QFAIL(
                    qPrintable(QStringLiteral("%1 kernel, chunks of %2: stopped at\n%3\nnot at\n%4")
                                   .arg(QString::fromLatin1(markKernelName(kernel)))
                                   .arg(chunk)
                                   .arg(QString::fromLatin1(stops.join('\n')),
                                        QString::fromLatin1(lines.join('\n')))));
        }
    }
}

// Lines longer than the reader keeps, wherever they lie and however they are read: each comes
// back empty, the lines around them as they are, and the buffer never holds much more than
// the longest line kept.
void TestRegistryMarks::readerPassesOverLongLines_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray longLine(1000, 'x');
    QTest::newRow("between short lines") << "ab\n" + longLine + "\ncd\n";
    QTest::newRow("first") << longLine + "\n[needle]\n";
    QTest::newRow("last, without a line end") << "ab\n" + longLine;
    QTest::newRow("holding the needle") << "ab\n" + longLine + "[needle]" + longLine + "\ncd";
    QTest::newRow("several in a row, and empty lines")
        << "\n" + longLine + "\n" + longLine + "\n\n" + longLine + "\n[needle]\n";
    QTest::newRow("as long as kept, and one more")
        << QByteArray(16, 'a') + "\n" + QByteArray(17, 'b') + "\n[needle]" + QByteArray(9, 'c');
}

void TestRegistryMarks::readerPassesOverLongLines()
{
    QFETCH(QByteArray, file);
    constexpr std::size_t kMaxLine = 16;
    QList<QByteArray> expected, marked;
    QList<QByteArray> all = file.split('\n');
    if (file.endsWith('\n'))
        all.removeLast();
    for (const QByteArray &line : all) {
        const QByteArray kept = line.size() > qsizetype(kMaxLine) ? QByteArray() : line;
        expected << kept;
        if (line.contains("needle"))
            marked << kept;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("system.reg"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();
    for (std::size_t chunk = 1; chunk <= 40; ++chunk) {
        for (const bool skipping : {false, true}) {
            const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(
                std::fopen(QFile::encodeName(path).constData(), "rb"), &std::fclose);
            QVERIFY(in);
            RegistryText text(in.get(), MarkKernel::Plain, chunk, kMaxLine);
            QList<QByteArray> lines;
            std::size_t held = 0;
            while (!skipping || text.skipToMark("needle")) {
                const std::optional<std::string_view> line = text.line();
                held = std::max(held, text.held());
                if (!line)
                    break;
                lines << QByteArray(line->data(), qsizetype(line->size()));
            }
            // A long line may be passed over before its mark is seen, or stopped at and come
            // back empty: either way it is nothing.
            QList<QByteArray> wanted = skipping ? marked : expected;
            if (skipping) {
                lines.removeAll(QByteArray());
                wanted.removeAll(QByteArray());
            }
            if (lines != wanted)
                QFAIL(qPrintable(QStringLiteral("chunks of %1%2: read\n%3\nnot\n%4")
                                     .arg(chunk)
                                     .arg(skipping ? QStringLiteral(", skipping") : QString())
                                     .arg(QString::fromLatin1(lines.join('\n')),
                                          QString::fromLatin1(wanted.join('\n')))));
            // A line kept, the end of a chunk held back for a needle, a chunk and the padding,
            // at most doubled.
            QVERIFY2(
                held < 2 * (kMaxLine + kMarkNeedleMax + chunk + kMarkPad + 2),
                qPrintable(QStringLiteral("chunks of %1: %2 bytes held").arg(chunk).arg(held)));
        }
    }
}

QTEST_GUILESS_MAIN(TestRegistryMarks)
#include "tst_registrymarks.moc"
