// The Timer: when a change of interval or state restarts it, and its ticks reaching the handler.

#include "toolkit/Control.h"
#include "toolkit/Timer.h"

#include <QTest>
#include <QThread>

using namespace toolkit;

// Restarts are seen through the time left to the next tick: after sleeping 200 ms of a 1000 ms
// count, a count that kept running has at most 800 ms left, a restarted one 1000 ms again.
class TestTimer : public QObject
{
    Q_OBJECT

private slots:
    void sameIntervalKeepsTheCount();
    void differentIntervalRestartsTheCount();
    void disabledTimerStartsNothing();
    void ticksReachTheHandler();
};

void TestTimer::sameIntervalKeepsTheCount()
{
    Timer timer(nullptr, QStringLiteral("TmrIntro"));
    timer.setInterval(1000);
    timer.setEnabled(true);
    QThread::msleep(200);
    timer.setInterval(1000);
    QVERIFY2(timer.remainingTime() <= 850, qPrintable(QString::number(timer.remainingTime())));
    timer.setEnabled(true);
    QVERIFY(timer.remainingTime() <= 850);
}

void TestTimer::differentIntervalRestartsTheCount()
{
    Timer timer;
    timer.setInterval(1000);
    timer.setEnabled(true);
    QThread::msleep(200);
    timer.setInterval(1001);
    QVERIFY2(timer.remainingTime() > 950, qPrintable(QString::number(timer.remainingTime())));
    QCOMPARE(timer.interval(), 1001);
    QVERIFY(timer.enabled());
}

void TestTimer::disabledTimerStartsNothing()
{
    Timer timer;
    QVERIFY(!timer.enabled());
    QCOMPARE(timer.remainingTime(), -1);
    timer.setInterval(1977);
    timer.setInterval(77);
    QCOMPARE(timer.remainingTime(), -1);
    timer.setInterval(0);
    timer.setEnabled(true);
    QCOMPARE(timer.remainingTime(), -1); // no interval, no ticks
    timer.setInterval(1997);
    QVERIFY(timer.remainingTime() > 1900);
    timer.setEnabled(false);
    QCOMPARE(timer.remainingTime(), -1);
}

void TestTimer::ticksReachTheHandler()
{
    Timer timer;
    setTag(&timer, 2);
    QList<QObject *> senders;
    timer.onTimer = [&](QObject *sender) {
        senders.append(sender);
        if (senders.size() == 3)
            timer.setEnabled(false);
    };
    timer.setInterval(5);
    timer.setEnabled(true);
    QTRY_COMPARE(senders.size(), 3);
    QCOMPARE(senders, (QList<QObject *>{&timer, &timer, &timer}));
    QVERIFY(!timer.enabled());
    QCOMPARE(timer.remainingTime(), -1);
    QCOMPARE(tag(&timer), 2);
}

QTEST_MAIN(TestTimer)
#include "tst_timer.moc"
