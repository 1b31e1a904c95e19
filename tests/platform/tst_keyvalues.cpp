// The KeyValues reader: what it parses, the damaged text it refuses, and children found without
// regard to case.

#include "platform/KeyValues.h"

#include <QTest>

using namespace veltrix;

namespace {

// Every pair as "outer/inner=value", blocks as "key{}", in file order.
void flatten(const std::vector<KeyValues> &pairs, const QString &prefix, QStringList &out)
{
    for (const KeyValues &pair : pairs) {
        const QString key = prefix + QString::fromStdString(pair.key);
        if (pair.isBlock) {
            out << key + QStringLiteral("{}");
            flatten(pair.children, key + QLatin1Char('/'), out);
        } else {
            out << key + QLatin1Char('=') + QString::fromStdString(pair.value);
        }
    }
}

} // namespace

class TestKeyValues : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void refusesDamagedText_data();
    void refusesDamagedText();
    void findsChildWithoutCase();
};

void TestKeyValues::parses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("pairs");

    QTest::newRow("libraryfolders, current form")
        << QByteArray("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.steam\"\n"
                      "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
                      "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games\"\n\t}\n}\n")
        << QStringList{QStringLiteral("libraryfolders{}"),
                       QStringLiteral("libraryfolders/0{}"),
                       QStringLiteral("libraryfolders/0/path=/home/u/.steam"),
                       QStringLiteral("libraryfolders/0/apps{}"),
                       QStringLiteral("libraryfolders/0/apps/228980=1"),
                       QStringLiteral("libraryfolders/1{}"),
                       QStringLiteral("libraryfolders/1/path=/mnt/games")};
    QTest::newRow("libraryfolders, older form with escaped backslashes")
        << QByteArray("\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1\"\r\n"
                      "\t\"1\"\t\t\"D:\\\\SteamLibrary\"\r\n}\r\n")
        << QStringList{QStringLiteral("LibraryFolders{}"),
                       QStringLiteral("LibraryFolders/TimeNextStatsReport=1"),
                       QStringLiteral("LibraryFolders/1=D:\\SteamLibrary")};
    QTest::newRow("bare words, comments, conditions, byte order mark")
        << QByteArray("\xEF\xBB\xBF// made by hand\nroot [$LINUX] { key value [$WIN32] // note\n"
                      "\"q\" \"say \\\"hi\\\"\\tnow\" }")
        << QStringList{QStringLiteral("root{}"), QStringLiteral("root/key=value"),
                       QStringLiteral("root/q=say \"hi\"\tnow")};
    QTest::newRow("empty text") << QByteArray() << QStringList{};
    QTest::newRow("empty block and empty value")
        << QByteArray("a {} b \"\"") << QStringList{QStringLiteral("a{}"), QStringLiteral("b=")};
}

void TestKeyValues::parses()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, pairs);
    QStringList got;
    flatten(parseKeyValues(std::string_view(text.constData(), std::size_t(text.size()))), {}, got);
    QCOMPARE(got, pairs);
}

void TestKeyValues::refusesDamagedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unclosed quote") << QByteArray("\"a\"\n{\n\"path\" \"/x")
                                    << QStringLiteral("Line 3: a quoted text is not closed");
    QTest::newRow("unclosed block")
        << QByteArray("a\n{\nb c\n") << QStringLiteral("Line 4: a block is not closed");
    QTest::newRow("stray closing brace")
        << QByteArray("a b }") << QStringLiteral("Line 1: a closing brace without a block");
    QTest::newRow("key without value")
        << QByteArray("a { b }") << QStringLiteral("Line 1: the key \"b\" has no value");
    QTest::newRow("nested too deeply")
        << QByteArray("a {").repeated(200) << QStringLiteral("Line 1: blocks nested too deeply");
}

void TestKeyValues::refusesDamagedText()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    try {
        (void)parseKeyValues(std::string_view(text.constData(), std::size_t(text.size())));
        QFAIL("no error raised");
    } catch (const KeyValuesError &e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
}

void TestKeyValues::findsChildWithoutCase()
{
    const std::vector<KeyValues> root = parseKeyValues("x { Path /a path /b }");
    const KeyValues *path = root.front().child("PATH");
    QVERIFY(path);
    QCOMPARE(QString::fromStdString(path->value), QStringLiteral("/a"));
    QVERIFY(!root.front().child("paths"));
}

QTEST_GUILESS_MAIN(TestKeyValues)
#include "tst_keyvalues.moc"
