// The registry file reader jumps over the sections that cannot be the key. These tests hold it
// to what the reader that decodes every line gives (tests/platform/reference), on real
// Wine-written files, on hostile ones, and on many mutations of both.

#include "WineRegistryText.h"
#include "platform/WineRegistryFile.h"
#include "reference/WineRegistryReference.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrix;

namespace {

using namespace registrytext;

// Keys asked for besides the game's: a key every file has, one below which many keys lie, and
// one whose name Wine must escape.
const std::vector<std::pair<std::string, std::string>> kQueries = {
    {kKey, kValue},
    {"Software\\Classes\\.txt", "Content Type"},
    {"System\\CurrentControlSet\\Control\\Session Manager\\Environment", "ComSpec"},
    {"Software\\Caf\xC3\xA9\\Halvorn", ""},
    {"Software", "x"},
};

// The key in the branch where a 64-bit prefix keeps the settings of 32-bit programs. The raw
// literal carries the doubled backslashes as they stand in a registry file. A line end cannot be
// written as an escape there, so it is joined on as an ordinary literal.
const QByteArray kWowLine =
    R"([Software\\Wow6432Node\\Morvane Entertainment Company LLC\\Halvorn\\v1.0] 1)"
    "\n";
// Sections to stand before the tested key. They answer the second and third of kQueries, so a file
// with a spoiled game key still has something to find, and the value over two lines makes both
// readers follow a continuation. The blank line at the end lets the text added after it start on a
// line of its own.
const QByteArray kOthers = R"([Software\\Classes\\.txt] 1700000000
#time=1da0c3b1e2f4a10
@="txtfile"
"Content Type"="text/plain"
"Blob"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff,00,11,22,33,44,55,66,\
  77,88,99
"Multi"=hex(7):41,00,00,00,00,00

[System\\CurrentControlSet\\Control\\Session Manager\\Environment] 1
"ComSpec"=str(2):"%SystemRoot%\\system32\\cmd.exe"
"windir"=str(2):"%SystemRoot%"

)";

QByteArray file(const QByteArray &body, const QByteArray &arch = "win64")
{
    // The body goes last, so a reader has to get past the sections of kOthers before it meets the
    // tested key. Cases that need #arch in another place, or twice, join the parts themselves.
    return kHeader + "#arch=" + arch + "\n\n" + kOthers + body;
}

QString describe(const WineRegistrySearch &s)
{
    // The reference takes REG_EXPAND_SZ as stored; compare the text before the expansion.
    const std::string &text = s.type == RegistryType::ExpandString ? s.storedText : s.text;
    // Everything the two readers are compared on goes into this one line, so a single string
    // comparison finds a difference in any of it and a failure shows both results whole. Each arg
    // call fills the lowest numbered marker left, so the calls must stay in the order of the
    // numbers.
    return QStringLiteral("file %1 (%2) key %3 %4 \"%5\" value %6 string %7 %8 \"%9\"")
        .arg(int(s.file))
        .arg(QString::fromStdString(s.problem))
        .arg(s.keyFound)
        .arg(int(s.branch))
        .arg(QString::fromStdString(s.keyPath))
        .arg(s.valueFound)
        .arg(s.valueIsString)
        .arg(QString::fromStdString(registryTypeName(s.type)))
        .arg(QString::fromStdString(text));
}

QString describeReference(const WineRegistrySearch &s)
{
    // Brings a result of the reference into the shape describe() reads. For an expandable string
    // describe() takes storedText, while the reference has the unexpanded text in text.
    WineRegistrySearch stored = s;
    stored.storedText = s.text;
    return describe(stored);
}

// Both readers on `bytes`, for every query; the first difference, or nothing.
QString difference(const QString &path, const QByteArray &bytes)
{
    // The file is truncated on opening, so a caller can pass the same path again and again, as the
    // mutation test does, with nothing left over from a longer file before it.
    QFile f(path);
    // A short write counts as a failure too, or both readers would be compared on a file other
    // than the one the test names.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + path;
    // QFile buffers what it writes. Closing it hands the last bytes over before the readers open
    // the path on their own.
    f.close();
    for (const auto &[key, value] : kQueries) {
        const QString fast = describe(searchWineRegistry(path.toStdString(), key, value));
        const QString slow =
            describeReference(reference::searchWineRegistry(path.toStdString(), key, value));
        if (fast != slow)
            return QStringLiteral("%1: %2\n  reference: %3")
                .arg(QString::fromStdString(key), fast, slow);
    }
    // Callers take an empty string as agreement on every query, so a failure must always return
    // some text.
    return {};
}

// The hostile files: each a way of writing, spoiling or hiding the key.
std::vector<std::pair<const char *, QByteArray>> hostileFiles()
{
    // Appends an "Install Path" line to the text it is given. That text may already hold values:
    // the "duplicate values" case passes the result of one call into another, which puts two such
    // lines under one section.
    const auto value = [](const QByteArray &section, const QByteArray &data) {
        return section + "\"Install Path\"=" + data + "\n";
    };
    const QByteArray path = R"("C:\\Games\\Halvorn")";
    // The names are string literals, so the pointers stay valid after this function returns. Cases
    // with NUL bytes give QByteArray an explicit length, since it would otherwise stop at the
    // first NUL. The cut cases count from the end: chopped(1) takes the final line end, and
    // chopped(8) takes "alvorn", the closing quote and the line end, which leaves the value open
    // after the H.
    std::vector<std::pair<const char *, QByteArray>> out = {
        {"plain", file(value(kKeyLine, path), "win32")},
        {"Wow6432Node in a 64-bit prefix", file(value(kWowLine, path))},
        {"both branches, 64-bit", file(value(kKeyLine, R"("C:\\P")") + value(kWowLine, path))},
        {"both branches, 32-bit",
         file(value(kWowLine, R"("C:\\W")") + value(kKeyLine, path), "win32")},
        {"#arch after the first section",
         kHeader + kOthers + "#arch=win64\n" + value(kKeyLine, "\"a\"") + value(kWowLine, "\"b\"")},
        {"two #arch lines", kHeader + "#arch=win64\n#arch=win32\n" + value(kKeyLine, "\"a\"") +
                                value(kWowLine, "\"b\"")},
        {"key names in other case",
         file(R"([SOFTWARE\\morvane ENTERTAINMENT company llc\\HALVORN\\V1.0] 1)"
              "\n\"INSTALL path\"=\"x\"\n")},
        {"vendor spelled with \\x escapes",
         file(R"([Software\\Morvan\x65 Entertainment Company LLC\\Halvorn\\v1.0] 1)"
              "\n\"Install Path\"=\"escaped\"\n")},
        {"vendor spelled with octal and plain escapes",
         file(R"([Software\\\115orvane Entertainment Compan\y LLC\\Halvorn\\v1.0] 1)"
              "\n\"Install Path\"=\"escaped\"\n")},
        {"a separator as an escape",
         file(R"([Software\x5cMorvane Entertainment Company LLC\\Halvorn\\v1.0] 1)"
              "\n\"Install Path\"=\"x5c\"\n")},
        {"doubled and leading separators",
         file(R"([\\Software\\\\Morvane Entertainment Company LLC\\Halvorn\\\\v1.0\\] 1)"
              "\n\"Install Path\"=\"loose\"\n")},
        {"a run of three backslashes before the vendor",
         file(R"([Software\\\Morvane Entertainment Company LLC\\Halvorn\\v1.0] 1)"
              "\n\"Install Path\"=\"three\"\n")},
        {"escapes in the value",
         file(value(kKeyLine, R"("C:\\Caf\xe9 \x00e9a \"Q\" \x4e2d\xd83c\xdfae \101\0cut")"))},
        {"Latin-1 bytes",
         file(value(kKeyLine, "\"Caf\xE9\"") + "[Software\\\\Caf\xE9\\\\Halvorn] 1\n@=\"x\"\n")},
        {"escaped key name of another query",
         file("[Software\\\\Caf\\xe9\\\\Halvorn] 1\n@=\"x\"\n")},
        {"hex(1) over continuation lines",
         file(value(kKeyLine, "hex(1):43,00,3a,00,5c,00,\\\n  47,00,\\\n  61,00"))},
        {"hex(2)", file(value(kKeyLine, "hex(2):25,00,41,00,25,00,00,00"))},
        {"str(2)", file(value(kKeyLine, R"(str(2):"%ProgramFiles%\\Halvorn")"))},
        {"str(7)", file(value(kKeyLine, R"(str(7):"a\0b\0")"))},
        {"dword", file(value(kKeyLine, "dword:00000001"))},
        {"hex(b)", file(value(kKeyLine, "hex(b):01,00,00,00,00,00,00,00"))},
        {"a section line inside a continued value",
         file(kKeyLine +
              "\"A\"=hex:01,\\\n[Software\\\\Classes\\\\.txt] 1\n\"Install Path\"=\"in\"\n")},
        {"a section line continuing another key's value",
         file("[Software\\\\Other] 1\n\"A\"=hex:01,\\\n" + kKeyLine +
              "\"Install Path\"=\"there\"\n")},
        {"duplicate sections",
         file(value(kKeyLine, R"("C:\\Old")") + kOthers + value(kKeyLine, R"("C:\\New")"))},
        {"duplicate values", file(value(value(kKeyLine, R"("C:\\Old")"), R"("C:\\New")"))},
        {"only a key below it",
         file(
             "[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0\\\\Sub\\xe9] 1\n")},
        {"a key that only starts like it",
         file(value("[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.01] 1\n",
                    path))},
        {"section without its bracket",
         file(
             value("[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0 1\n", path))},
        {"section line ending in a backslash",
         file(
             value("[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0\\\n", path))},
        {"CRLF", file(value(kKeyLine, path)).replace("\n", "\r\n")},
        {"indented lines", file("  \t[Software\\\\Morvane Entertainment Company "
                                "LLC\\\\Halvorn\\\\v1.0] 1\n   \"Install Path\" = \"spaced\"  \n")},
        {"NUL bytes", file(value(kKeyLine, QByteArray("\"a\0b\"", 5)) + QByteArray("\0[\0\n", 4))},
        {"no final line end", file(value(kKeyLine, path)).chopped(1)},
        {"cut in the value", file(value(kKeyLine, path)).chopped(8)},
        {"cut in the section line", file(kKeyLine.left(30))},
        {"the vendor name at the very end", file("[Software\\\\Morvane Entertainment Company LLC")},
        {"not a registry", "REGEDIT4\n\n" + kKeyLine},
        {"empty", {}},
        {"first line only", "WINE REGISTRY Version 2"},
    };
    // The key at the end of a file much larger than the reader's chunks, once with each line
    // end, and once behind a line longer than a chunk.
    QByteArray big = kHeader + "#arch=win64\n";
    // The loop runs on size, not on a count: it stops once the text has reached 600 KiB, 614400
    // bytes. The counter just gives each section a key name of its own.
    for (int i = 0; big.size() < (600 << 10); ++i)
        big += "[Software\\\\Classes\\\\CLSID\\\\{" + QByteArray::number(i) +
               "}\\\\InprocServer32] 1\n@=\"C:\\\\windows\\\\system32\\\\x" +
               QByteArray::number(i) + ".dll\"\n\"ThreadingModel\"=\"Both\"\n\n";
    out.push_back({"large, key last", big + value(kWowLine, path)});
    // The replacement works on a new byte array, so big keeps its plain line ends for the entry
    // after this one.
    out.push_back({"large, CRLF", QByteArray(big + value(kWowLine, path)).replace("\n", "\r\n")});
    // The long line holds 300 KiB of the letter the vendor name begins with. It follows the last
    // filler section, so it is a value of that section and not of the game's key.
    out.push_back({"a line longer than a chunk", big + "\"Long\"=\"" + QByteArray(300 << 10, 'M') +
                                                     "\"\n" + value(kWowLine, path)});
    return out;
}

} // namespace

// Every test here ends in difference(), which writes the bytes to a file and asks both readers.
// The tests differ in where the bytes come from: hostileFiles() as they are, the same files
// mutated, or archives of real ones.
class TestWineRegistryFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row. sameOnMutations has no such partner and runs once, looping by itself.
    void sameAsTheReference_data();
    void sameAsTheReference();
    void sameOnMutations();
    void sameOnRealFiles_data();
    void sameOnRealFiles();
};

void TestWineRegistryFile::sameAsTheReference_data()
{
    // QFETCH finds a column by its name and type, so this name must match the variable fetched in
    // the test.
    QTest::addColumn<QByteArray>("bytes");
    for (const auto &[name, bytes] : hostileFiles())
        QTest::newRow(name) << bytes;
}

void TestWineRegistryFile::sameAsTheReference()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString diff = difference(dir.filePath(QStringLiteral("system.reg")), bytes);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Each hostile file, mutated at random places with the bytes that steer the reader: section
// brackets, backslashes, quotes, line ends, letters of the key in other case.
void TestWineRegistryFile::sameOnMutations()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("system.reg"));
    // The fixed seed gives the same edits on each run, so a reported mutation number can be
    // reproduced. Adding, removing or reordering hostile files shifts the random numbers for the
    // files after them.
    QRandomGenerator random(13);
    // The backslash stands here three times among 20 bytes, so it is drawn more often than the
    // others. The draw below uses sizeof minus one to leave out the terminating NUL.
    static constexpr char kBytes[] = "[]\\\\\\\"\n\r=@xX0#MmoO5 ";
    int tried = 0;
    for (const auto &[name, original] : hostileFiles()) {
        // Each mutation costs a write and two searches for each query. The large files are
        // therefore compared just once, unmutated, in sameAsTheReference.
        if (original.size() > (64 << 10))
            continue;
        for (int round = 0; round < 150; ++round) {
            QByteArray bytes = original;
            const int edits = 1 + int(random.bounded(4));
            // Removals can use up a short file, and the "empty" case starts with nothing. There is
            // no position to draw in an empty array, so the edits stop there and the file is
            // compared as it is.
            for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
                const int at = int(random.bounded(bytes.size()));
                const char c = kBytes[random.bounded(int(sizeof kBytes - 1))];
                switch (random.bounded(4)) {
                case 0:
                    bytes[at] = c;
                    break;
                case 1:
                    bytes.insert(at, c);
                    break;
                case 2:
                    // Takes one to three bytes. Near the end there may be fewer left, and
                    // QByteArray then removes up to the end.
                    bytes.remove(at, 1 + int(random.bounded(3)));
                    break;
                default:
                    // Flipping this bit changes the case of an ASCII letter, as M (0x4D) to m
                    // (0x6D). Other bytes turn into something else: a [ (0x5B) becomes a { (0x7B),
                    // which spoils a section line.
                    bytes[at] = char(bytes[at] ^ 0x20);
                    break;
                }
            }
            ++tried;
            const QString diff = difference(path, bytes);
            QVERIFY2(diff.isEmpty(),
                     qPrintable(QStringLiteral("%1, mutation %2: %3\n%4")
                                    .arg(QString::fromLatin1(name))
                                    .arg(round)
                                    .arg(diff, QString::fromLatin1(bytes.left(600)))));
        }
    }
    // Guards against a loop that passes because it had nothing to do. At 150 rounds a file, at
    // least seven files must have been small enough to mutate.
    QVERIFY(tried > 1000);
}

// The files Wine 8 wrote (VELTRIX_REGISTRY_FIXTURES, by default the fixtures folder beside the
// project), decompressed here.
void TestWineRegistryFile::sameOnRealFiles_data()
{
    QTest::addColumn<QString>("archive");
    // The environment variable takes precedence; the folder compiled in is used when it is not
    // set.
    const QString folder = qEnvironmentVariable("VELTRIX_REGISTRY_FIXTURES",
                                                QStringLiteral(VELTRIX_DEFAULT_REGISTRY_FIXTURES));
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.reg.xz")}, QDir::Files);
    // The empty path is a marker: sameOnRealFiles sees it and skips with a message, so the absence
    // of archives shows up in the test's output.
    if (names.isEmpty())
        QTest::newRow("no real files") << QString();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << QDir(folder).filePath(name);
}

void TestWineRegistryFile::sameOnRealFiles()
{
    QFETCH(QString, archive);
    if (archive.isEmpty())
        QSKIP("No Wine-written registry files (*.reg.xz) in VELTRIX_REGISTRY_FIXTURES");
#ifdef Q_OS_WIN
    // Windows has no xz of its own. The reader serves the Linux build, whose run of this test
    // reads these files; here it runs only where an xz.exe is on PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("xz")).isEmpty())
        QSKIP("No xz.exe on PATH to decompress the Wine-written registry files");
#endif
    QProcess xz;
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), archive});
    // A false result from waitForFinished covers both a program that did not start and one still
    // running after 60 seconds. The exit code is looked at only after it has finished.
    QVERIFY2(xz.waitForFinished(60000) && xz.exitCode() == 0, "xz could not decompress it");
    const QByteArray bytes = xz.readAllStandardOutput();
    // Without this check, empty or foreign output could pass, since both readers would agree on
    // finding nothing.
    QVERIFY(bytes.startsWith("WINE REGISTRY Version 2"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("system.reg"));
    const QString diff = difference(path, bytes);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // And with the game's key last, after a copy of the whole file.
    const QString diffLast = difference(path, bytes + bytes.mid(bytes.indexOf('\n')));
    // The second copy was taken from the first line end onwards, so the version line stands once,
    // at the top, while each section occurs twice.
    QVERIFY2(diffLast.isEmpty(), qPrintable(diffLast));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it. The guiless main needs no display.
QTEST_GUILESS_MAIN(TestWineRegistryFile)
#include "tst_wineregistryfile.moc"
