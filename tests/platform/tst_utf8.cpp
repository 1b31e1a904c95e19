// Where UTF-8 text may be cut so that no character is split: what a console is given at once.

#include "platform/Utf8.h"

#include <QTest>

class TestUtf8 : public QObject
{
    Q_OBJECT

private slots:
    void wholeLength_data();
    void wholeLength();
};

void TestUtf8::wholeLength_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("whole");
    QTest::newRow("nothing") << QByteArray() << 0;
    QTest::newRow("ASCII") << QByteArray("Player_01") << 9;
    QTest::newRow("2 bytes, whole") << QByteArray("J\xC3\xB6") << 3;
    QTest::newRow("2 bytes, 1 of them") << QByteArray("J\xC3") << 1;
    QTest::newRow("3 bytes, 2 of them") << QByteArray("a\xE2\x82") << 1;
    QTest::newRow("3 bytes, 1 of them") << QByteArray("ab\xE2") << 2;
    QTest::newRow("4 bytes, whole") << QByteArray("\xF0\x9F\x98\x80") << 4;
    QTest::newRow("4 bytes, 3 of them") << QByteArray("\xF0\x9F\x98") << 0;
    QTest::newRow("4 bytes, 1 of them") << QByteArray("x\xC3\xB6\xF0") << 3;
    // Bytes that no more bytes could make a character are no cut: they go as they are.
    QTest::newRow("a stray continuation byte") << QByteArray("ab\x80") << 3;
    QTest::newRow("continuation bytes only") << QByteArray("\x80\x80\x80\x80") << 4;
    QTest::newRow("byte 0xFF") << QByteArray("ab\xFF") << 3;
    QTest::newRow("a lead byte after an ASCII one") << QByteArray("\xC3\xB6"
                                                                  "a")
                                                    << 3;
}

void TestUtf8::wholeLength()
{
    QFETCH(QByteArray, text);
    QFETCH(int, whole);
    QCOMPARE(veltrix::utf8::wholeLength(std::string_view(text.constData(), text.size())),
             std::size_t(whole));
}

QTEST_GUILESS_MAIN(TestUtf8)
#include "tst_utf8.moc"
