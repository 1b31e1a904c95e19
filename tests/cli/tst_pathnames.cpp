// File names as the commands show them without Qt: the bytes Qt's decoder turns into U+FFFD turn
// into it here too, and the absolute form is the one std::filesystem gives.

#include "cli/PathNames.h"

#include <QTest>

#include <filesystem>
#include <random>
#include <string>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::string)

class TestPathNames : public QObject
{
    Q_OBJECT

private slots:
    void unicodeTextAsQtDecodes_data();
    void unicodeTextAsQtDecodes();
    void unicodeTextOfRandomBytes();
    void absoluteNameAsTheLibraryGivesIt_data();
    void absoluteNameAsTheLibraryGivesIt();
};

namespace {

// What show printed for a name through Qt: decoded with replacement, encoded again.
std::string throughQt(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8().toStdString();
}

} // namespace

void TestPathNames::unicodeTextAsQtDecodes_data()
{
    QTest::addColumn<std::string>("bytes");
    QTest::newRow("plain") << std::string("/home/pilot/Player_01.sav");
    QTest::newRow("two, three and four bytes")
        << std::string("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80");
    QTest::newRow("Windows-1252 bytes") << std::string("caf\xE9 \x80\x9F");
    QTest::newRow("a lone continuation") << std::string("a\x80"
                                                        "b\xBF");
    QTest::newRow("cut off before a letter") << std::string("\xE2\x82x\xF0\x9F\x9Ay\xC3z");
    QTest::newRow("cut off at the end") << std::string("ab\xF0\x9F\x9A");
    QTest::newRow("too long a form")
        << std::string("\xC0\x80 \xC1\xBF \xE0\x80\xAF \xF0\x80\x80\x80");
    QTest::newRow("surrogates") << std::string("\xED\xA0\x80 \xED\xBF\xBF");
    QTest::newRow("past U+10FFFF") << std::string("\xF4\x90\x80\x80 \xF5\x80\x80\x80");
    QTest::newRow("bytes no sequence starts with") << std::string("\xF8\x88\x80\x80\x80 \xFE\xFF");
    QTest::newRow("the last code points")
        << std::string("\xF4\x8F\xBF\xBF \xEF\xBF\xBF \xEF\xBF\xBD");
    QTest::newRow("a zero byte") << std::string("a\0b", 3);
}

void TestPathNames::unicodeTextAsQtDecodes()
{
    QFETCH(std::string, bytes);
    QCOMPARE(cli::unicodeText(bytes), throughQt(bytes));
}

// Names made of the bytes that make sequences, most of them above 0x7F.
void TestPathNames::unicodeTextOfRandomBytes()
{
    std::mt19937 random(36);
    const unsigned char pool[] = {'a',  '/',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                  0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int run = 0; run < 5000; ++run) {
        std::string bytes(random() % 12, '\0');
        for (char &c : bytes)
            c = char(pool[random() % sizeof pool]);
        const std::string ours = cli::unicodeText(bytes);
        if (ours != throughQt(bytes)) {
            QByteArray hex = QByteArray::fromStdString(bytes).toHex(' ');
            QFAIL(qPrintable(u"bytes %1: %2 where Qt gives %3"_s.arg(
                QString::fromLatin1(hex),
                QString::fromLatin1(QByteArray::fromStdString(ours).toHex(' ')),
                QString::fromLatin1(QByteArray::fromStdString(throughQt(bytes)).toHex(' ')))));
        }
    }
}

void TestPathNames::absoluteNameAsTheLibraryGivesIt_data()
{
    QTest::addColumn<std::string>("path");
    for (const char *path : {"Player_01.sav",
                             "saves/Player_01.sav",
                             "./Player_01.sav",
                             "saves/./a.sav",
                             "saves/../a.sav",
                             "../a.sav",
                             "../../../../../../a.sav",
                             "saves//a.sav",
                             "saves/",
                             "saves/.",
                             "saves/..",
                             ".",
                             "..",
                             "/",
                             "/tmp/a.sav",
                             "/tmp/../a.sav",
                             "//tmp/a.sav",
                             "/tmp//a.sav/",
                             "/.",
                             "/..",
                             "a.sav/.hidden",
                             "...",
                             "a..b/c.",
                             "-"})
        QTest::newRow(path) << std::string(path);
}

void TestPathNames::absoluteNameAsTheLibraryGivesIt()
{
    QFETCH(std::string, path);
    const std::filesystem::path expected = std::filesystem::absolute(path).lexically_normal();
    QCOMPARE(cli::absoluteName(path), expected.string());
}

QTEST_GUILESS_MAIN(TestPathNames)
#include "tst_pathnames.moc"
