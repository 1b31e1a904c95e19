// The search that tests several items at once: the answer a loop from the front would give, on
// every run, with items really tested side by side.

#include "platform/FirstInOrder.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace veltrix;

namespace {

using Indices = std::vector<int>;

// What a loop from the front gives: the first index that matches or throws, else `count`.
std::size_t inOrder(std::size_t count, const std::set<int> &stops)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (stops.contains(int(i)))
            return i;
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Indices)

class TestFirstInOrder : public QObject
{
    Q_OBJECT

private slots:
    void firstInOrderWins_data();
    void firstInOrderWins();
    void testsSideBySide();
};

void TestFirstInOrder::firstInOrderWins_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<Indices>("matches");
    QTest::addColumn<Indices>("throws");

    QTest::newRow("nothing to search") << 0 << 4u << Indices{} << Indices{};
    QTest::newRow("one item, a match") << 1 << 4u << Indices{0} << Indices{};
    QTest::newRow("no match") << 40 << 4u << Indices{} << Indices{};
    QTest::newRow("the last matches") << 200 << 4u << Indices{199} << Indices{};
    QTest::newRow("several match: the first of them")
        << 60 << 4u << Indices{7, 8, 9, 31, 59} << Indices{};
    QTest::newRow("matches at the front and at the back")
        << 60 << 4u << Indices{0, 59} << Indices{};
    QTest::newRow("a later match is not taken for an earlier one")
        << 60 << 8u << Indices{41, 3} << Indices{};
    QTest::newRow("a failure after the match is not seen")
        << 60 << 4u << Indices{12} << Indices{13, 40};
    QTest::newRow("a failure before the match is rethrown")
        << 60 << 4u << Indices{30} << Indices{11};
    QTest::newRow("the first of two failures is rethrown")
        << 60 << 4u << Indices{} << Indices{52, 17};
    QTest::newRow("one thread") << 30 << 1u << Indices{20, 25} << Indices{};
    QTest::newRow("no thread asked for: the caller's") << 30 << 0u << Indices{5} << Indices{};
    QTest::newRow("more threads than items") << 3 << 16u << Indices{2} << Indices{};
}

// Each item takes a random while (up to 0.2 ms), so that on many runs the items finish in many
// orders.
void TestFirstInOrder::firstInOrderWins()
{
    QFETCH(int, count);
    QFETCH(unsigned, threads);
    QFETCH(Indices, matches);
    QFETCH(Indices, throws);
    const std::set<int> matching(matches.begin(), matches.end());
    const std::set<int> failing(throws.begin(), throws.end());
    std::set<int> stops = matching;
    stops.insert(failing.begin(), failing.end());
    const std::size_t expected = inOrder(std::size_t(count), stops);
    const bool rethrows = expected < std::size_t(count) && failing.contains(int(expected));

    for (int run = 0; run < 50; ++run) {
        std::vector<std::atomic<int>> tested(std::size_t(count) + 1);
        std::atomic<bool> pastTheEnd{false};
        std::mt19937 random{unsigned(run)};
        std::vector<int> spins(std::size_t(count) + 1);
        for (int &spin : spins)
            spin = int(random() % 200);
        const auto test = [&](std::size_t i) {
            if (i >= std::size_t(count)) {
                pastTheEnd = true;
                return false;
            }
            ++tested[i];
            std::this_thread::sleep_for(std::chrono::microseconds(spins[i]));
            if (failing.contains(int(i)))
                throw std::runtime_error("item " + std::to_string(i));
            return matching.contains(int(i));
        };

        std::size_t found = std::size_t(count) + 1;
        QString thrown;
        try {
            found = firstInOrder(std::size_t(count), threads, test);
        } catch (const std::runtime_error &e) {
            thrown = QString::fromStdString(e.what());
        }
        QVERIFY2(!pastTheEnd, "an index past the end was tested");
        if (rethrows) {
            QCOMPARE(thrown, QStringLiteral("item %1").arg(expected));
        } else {
            QCOMPARE(thrown, QString());
            QCOMPARE(found, expected);
        }
        for (std::size_t i = 0; i < std::size_t(count); ++i) {
            const int times = tested[i].load();
            QVERIFY2(times <= 1,
                     qPrintable(QStringLiteral("item %1 tested %2 times").arg(i).arg(times)));
            if (i <= expected)
                QVERIFY2(times == 1, qPrintable(QStringLiteral("item %1 not tested").arg(i)));
        }
    }
}

// Four threads, four items, each waiting until all four have begun: tested one after another,
// the first would wait in vain and give up.
void TestFirstInOrder::testsSideBySide()
{
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    int sawTheOthers = 0;
    const std::size_t found = firstInOrder(4, 4, [&](std::size_t i) {
        std::unique_lock lock(mutex);
        ++begun;
        changed.notify_all();
        if (changed.wait_for(lock, std::chrono::seconds(20), [&] { return begun == 4; }))
            ++sawTheOthers;
        return i == 1;
    });
    QCOMPARE(found, std::size_t(1));
    QCOMPARE(sawTheOthers, 4);
}

QTEST_GUILESS_MAIN(TestFirstInOrder)
#include "tst_firstinorder.moc"
