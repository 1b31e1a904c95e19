// The search that tests several items at once: the answer a loop from the front would give, on
// every run, with items really tested side by side.

#include "platform/FirstInOrder.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#include <sys/resource.h>
#endif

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
#ifndef _WIN32
    void firstItemBeforeAnyThread();
    void threadsFollowTheCoresLeft_data();
    void threadsFollowTheCoresLeft();
    void readersKeepTheLowerPriority();
#endif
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

// After the first item, as many items as the search may have threads, each waiting until all of
// them have begun: tested one after another, the first would wait in vain and give up.
void TestFirstInOrder::testsSideBySide()
{
    const unsigned threads = searchThreads(4);
    std::mutex mutex;
    std::condition_variable changed;
    unsigned begun = 0;
    unsigned sawTheOthers = 0;
    const std::size_t found = firstInOrder(1 + threads, 4, [&](std::size_t i) {
        if (i == 0)
            return false;
        std::unique_lock lock(mutex);
        ++begun;
        changed.notify_all();
        if (changed.wait_for(lock, std::chrono::seconds(20), [&] { return begun == threads; }))
            ++sawTheOthers;
        return i == 1;
    });
    QCOMPARE(found, std::size_t(1));
    QCOMPARE(sawTheOthers, threads);
}

#ifndef _WIN32
namespace {

// The threads of this process now.
int threadCount()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator()));
}

} // namespace

// The first item is the place most likely to hold the answer: it is tested before any thread is
// started, and a match there starts none.
void TestFirstInOrder::firstItemBeforeAnyThread()
{
    const int before = threadCount();
    int during = 0;
    std::vector<std::size_t> tested;
    const std::size_t found = firstInOrder(50, 4, [&](std::size_t i) {
        during = threadCount();
        tested.push_back(i);
        return true;
    });
    QCOMPARE(found, std::size_t(0));
    QCOMPARE(during, before);
    QCOMPARE(tested, std::vector<std::size_t>{0});
}

// The threads follow the cores this thread may use, as taskset leaves them, less those kept for
// other work, and the caller's own always counts.
void TestFirstInOrder::threadsFollowTheCoresLeft_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<unsigned>("kept");
    QTest::addColumn<unsigned>("wanted");
    QTest::addColumn<unsigned>("threads");
    QTest::newRow("two cores") << 2 << 0u << 4u << 2u;
    QTest::newRow("two cores, one kept") << 2 << 1u << 4u << 1u;
    QTest::newRow("three cores, one kept") << 3 << 1u << 4u << 2u;
    QTest::newRow("fewer wanted than cores") << 3 << 0u << 2u << 2u;
    QTest::newRow("all kept: still the caller") << 2 << 5u << 4u << 1u;
    QTest::newRow("none wanted: still the caller") << 2 << 0u << 0u << 1u;
}

void TestFirstInOrder::threadsFollowTheCoresLeft()
{
    QFETCH(int, cores);
    QFETCH(unsigned, kept);
    QFETCH(unsigned, wanted);
    QFETCH(unsigned, threads);
    cpu_set_t all;
    QCOMPARE(::sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < cores)
        QSKIP("this machine lets the test use fewer cores");
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    }
    QCOMPARE(::sched_setaffinity(0, sizeof some, &some), 0);
    keepCoresFromSearches(kept);
    const unsigned got = searchThreads(wanted);
    keepCoresFromSearches(0);
    QCOMPARE(::sched_setaffinity(0, sizeof all, &all), 0);
    QCOMPARE(got, threads);
}

// A thread that lowers its priority lowers that of the readers it starts. After the first
// item, each waits until all readers have begun, so that every one of them takes part.
void TestFirstInOrder::readersKeepTheLowerPriority()
{
    const int normal = ::getpriority(PRIO_PROCESS, 0);
    const unsigned readers = searchThreads(4);
    std::mutex mutex;
    std::condition_variable changed;
    unsigned begun = 0;
    std::set<int> priorities;
    std::set<std::thread::id> threads;
    std::thread search([&] {
        lowerThreadPriority();
        (void)firstInOrder(1 + readers, 4, [&](std::size_t i) {
            std::unique_lock lock(mutex);
            priorities.insert(::getpriority(PRIO_PROCESS, 0));
            threads.insert(std::this_thread::get_id());
            if (i > 0) {
                ++begun;
                changed.notify_all();
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return begun == readers; });
            }
            return false;
        });
    });
    search.join();
    QCOMPARE(::getpriority(PRIO_PROCESS, 0), normal);
    QCOMPARE(threads.size(), std::size_t(readers));
    QCOMPARE(priorities, std::set<int>{std::min(normal + 10, 19)});
}
#endif

QTEST_GUILESS_MAIN(TestFirstInOrder)
#include "tst_firstinorder.moc"
