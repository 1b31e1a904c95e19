// Start-up, the title animation tick by tick, and every kind of close request.

#include "SystemInput.h"
#include "WindowFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

struct Tick
{
    int tag;
    int left;
    int right;
    int interval;
    bool running;
    bool panel;
};

void checkTick(const fixture::Window &f, const Tick &t, int n)
{
    const WindowProbe &w = *f.w;
    const QString at = u"tick %1"_s.arg(n);
    QVERIFY2(toolkit::tag(w.TmrIntro) == t.tag, qPrintable(at));
    QVERIFY2(f.introLeftX() == t.left, qPrintable(at + u" left %1"_s.arg(f.introLeftX())));
    QVERIFY2(f.introRightX() == t.right, qPrintable(at + u" right %1"_s.arg(f.introRightX())));
    QVERIFY2(w.TmrIntro->interval() == t.interval, qPrintable(at));
    QVERIFY2(w.TmrIntro->enabled() == t.running, qPrintable(at));
    QVERIFY2(w.PnlEditor->isVisible() == t.panel, qPrintable(at));
}

QImage picture(const QString &name)
{
    return QImage(u":/pictures/"_s + name + u".bmp"_s).convertToFormat(QImage::Format_RGB32);
}

// What a frame must show inside the border: black, the left half at `left`, the right half at
// `right`, each without its pure blue.
QImage expectedFrame(int left, int right)
{
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const QImage halves[2] = {picture(u"ImgLeft"_s), picture(u"ImgRight"_s)};
    const int xs[2] = {left, right};
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 289; ++x) {
                const QRgb c = halves[i].pixel(x, y);
                if ((c & 0xFFFFFF) != 0x0000FF && xs[i] + x >= 0 && xs[i] + x < 400)
                    frame.setPixel(xs[i] + x, y, c);
            }
    return frame;
}

bool sameInsideBorder(const QImage &a, const QImage &b, QString *where)
{
    for (int y = 2; y < 298; ++y)
        for (int x = 2; x < 398; ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                *where = u"(%1, %2)"_s.arg(x).arg(y);
                return false;
            }
    return true;
}

} // namespace

class TestLife : public QObject
{
    Q_OBJECT

private slots:
    void introAndOutroTimelines();
    void everyFrameIsPaintedWhole();
    void closeWhileAnimatingEndsAtOnce_data();
    void closeWhileAnimatingEndsAtOnce();
    void quitButtonRunsTheOutro();
    void failedStartShowsTheErrorAndGoesOn_data();
    void failedStartShowsTheErrorAndGoesOn();
    void noProfileStillRunsTheIntro();
    void windowSystemCloseIsACloseRequest();
    void intervalsRunOnTheRealClock();
    void windowShowsBeforeTheSearchEnds_data();
    void windowShowsBeforeTheSearchEnds();
    void closeDuringTheSearchEndsAtOnce();
    void searchFollowsTheFirstFrame();
};

void TestLife::introAndOutroTimelines()
{
    fixture::Window f;
    WindowProbe &w = f.create();
    checkTick(f, {0, 0, 111, 1977, true, false}, 0);
    const Tick intro[] = {
        {1, 0, 111, 1977, true, false},  {1, -77, 188, 77, true, false},
        {1, -154, 265, 77, true, false}, {1, -231, 342, 77, true, false},
        {1, -308, 419, 77, true, false}, {1, -385, 496, 77, false, true},
    };
    int n = 1;
    for (const Tick &t : intro) {
        w.TmrIntro->onTimer(w.TmrIntro);
        checkTick(f, t, n++);
    }

    w.close();
    QVERIFY(w.isVisible());
    QVERIFY(!f.introOpening());
    checkTick(f, {1, -385, 496, 77, true, false}, 0);
    const Tick outro[] = {
        {1, -308, 419, 77, true, false}, {1, -231, 342, 77, true, false},
        {1, -154, 265, 77, true, false}, {1, -77, 188, 77, true, false},
        {1, 0, 111, 77, true, false},    {2, 0, 111, 1997, true, false},
    };
    n = 1;
    for (const Tick &t : outro) {
        w.TmrIntro->onTimer(w.TmrIntro);
        checkTick(f, t, n++);
    }
    QCOMPARE(f.quits, 0);
    w.TmrIntro->onTimer(w.TmrIntro);
    QVERIFY(!w.TmrIntro->enabled());
    QTRY_COMPARE(f.quits, 1);
    QVERIFY(f.errors.isEmpty());
}

// The band and the two halves paint every pixel of every frame, opening and closing; the
// window is never erased, so nothing else could.
void TestLife::everyFrameIsPaintedWhole()
{
    fixture::Window f;
    WindowProbe &w = f.create();
    QString where;
    QVERIFY2(sameInsideBorder(w.grab().toImage(), expectedFrame(0, 111), &where),
             qPrintable(where));
    w.TmrIntro->onTimer(w.TmrIntro);
    for (int tick = 2; tick <= 5; ++tick) {
        w.TmrIntro->onTimer(w.TmrIntro);
        QVERIFY2(sameInsideBorder(w.grab().toImage(),
                                  expectedFrame(f.introLeftX(), f.introRightX()), &where),
                 qPrintable(u"opening tick %1 at %2"_s.arg(tick).arg(where)));
    }
    w.TmrIntro->onTimer(w.TmrIntro); // the panel shows
    w.close();
    for (int tick = 1; tick <= 5; ++tick) {
        w.TmrIntro->onTimer(w.TmrIntro);
        QVERIFY2(sameInsideBorder(w.grab().toImage(),
                                  expectedFrame(f.introLeftX(), f.introRightX()), &where),
                 qPrintable(u"closing tick %1 at %2"_s.arg(tick).arg(where)));
    }
    QVERIFY2(sameInsideBorder(w.grab().toImage(), expectedFrame(0, 111), &where),
             qPrintable(where));
}

void TestLife::closeWhileAnimatingEndsAtOnce_data()
{
    QTest::addColumn<int>("introTicks");
    QTest::addColumn<int>("outroTicks");
    QTest::newRow("waiting") << 0 << -1;
    QTest::newRow("opening") << 3 << -1;
    QTest::newRow("closing") << 6 << 2;
    QTest::newRow("final pause") << 6 << 6;
}

void TestLife::closeWhileAnimatingEndsAtOnce()
{
    QFETCH(int, introTicks);
    QFETCH(int, outroTicks);
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, {});
    WindowProbe &w = f.create();
    for (int i = 0; i < introTicks; ++i)
        w.TmrIntro->onTimer(w.TmrIntro);
    if (outroTicks >= 0) {
        w.close();
        for (int i = 0; i < outroTicks; ++i)
            w.TmrIntro->onTimer(w.TmrIntro);
    }
    QVERIFY(w.TmrIntro->enabled());
    QVERIFY(w.ProfileList);
    w.close();
    QVERIFY(!w.isVisible());
    // Gone with the window: no later tick asks to quit a second time.
    QVERIFY(!w.TmrIntro->enabled());
    QTRY_COMPARE(f.quits, 1);
    QVERIFY(!w.ProfileList);
}

void TestLife::quitButtonRunsTheOutro()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor({});
    QTest::mouseClick(w.BitBtnQuit, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(!w.PnlEditor->isVisible());
    QVERIFY(w.TmrIntro->enabled());
    QCOMPARE(w.TmrIntro->interval(), 77);
    QCOMPARE(f.quits, 0);
    // The exposed window shows black at once: the halves are still outside.
    const QImage shot = w.grab().toImage();
    QCOMPARE(shot.pixel(200, 150) & 0xFFFFFF, 0u);
    QCOMPARE(shot.pixel(20, 20) & 0xFFFFFF, 0u);
    int ticks = 0;
    while (w.TmrIntro->enabled() && ticks < 20) {
        w.TmrIntro->onTimer(w.TmrIntro);
        ++ticks;
    }
    QCOMPARE(ticks, 7);
    QTRY_COMPARE(f.quits, 1);
}

void TestLife::failedStartShowsTheErrorAndGoesOn_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("message");
    QTest::newRow("registry value not text") << u"registry"_s << u"REG_DWORD"_s;
    QTest::newRow("first profile too short") << u"short"_s << u"is not a player profile"_s;
#ifdef Q_OS_UNIX
    QTest::newRow("first profile a FIFO")
        << u"fifo"_s << u"Player_01.sav: it is a named pipe (FIFO), not a file"_s;
#endif
    QTest::newRow("a folder named like a profile")
        << u"folder"_s << u"Player_01.sav: it is a folder"_s;
    QTest::newRow("named file missing") << u"missing"_s << u"Gone.sav: no such file"_s;
    QTest::newRow("named a folder") << u"named folder"_s << u"Saves: it is a folder"_s;
}

// An error in the show handler is reported, and the window then goes on as after any failed
// load: the intro runs, the panel shows, Open works; Save and Save As wait for a good load.
void TestLife::failedStartShowsTheErrorAndGoesOn()
{
    QFETCH(QString, start);
    QFETCH(QString, message);
    fixture::Window f;
    f.registryTypeError = start == u"registry"_s;
    const QString first = f.file(u"Player_01.sav"_s);
#ifdef Q_OS_UNIX
    if (start == u"fifo"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(first).constData(), 0644), 0);
    else
#endif
        if (start == u"folder"_s)
        QVERIFY(QDir().mkdir(first));
    else
        f.addProfile(u"Player_01.sav"_s, {}, "Pilot", 40);
    f.addProfile(u"Player_02.sav"_s, {}, "Second");
#ifdef Q_OS_UNIX
    ::alarm(20); // a blocked read ends the test as a failure instead of hanging it
#endif
    WindowProbe &w = f.create(false);
    if (start == u"missing"_s)
        w.setStartupFiles({f.file(u"Gone.sav"_s).toStdString()});
    if (start == u"named folder"_s) {
        QVERIFY(QDir().mkdir(f.file(u"Saves"_s)));
        w.setStartupFiles({f.file(u"Saves"_s).toStdString()});
    }
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.searching());
#ifdef Q_OS_UNIX
    ::alarm(0);
#endif
    // A file too short to be a profile is looked at once more, a moment later.
    QTRY_COMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().contains(message), qPrintable(f.errors.first()));
    QVERIFY(w.isVisible());
    QVERIFY(w.TmrIntro->enabled());
    QVERIFY(w.ProfileList);
    QVERIFY(w.WebAddress.startsWith(u"http"_s));
    f.finishIntro();
    QVERIFY(w.PnlEditor->isVisible());
    QVERIFY(!w.BitBtnSave->isEnabled());
    QVERIFY(!w.BitBtnSaveAs->isEnabled());
    QVERIFY(w.BitBtnOpen->isEnabled());

    f.openFiles({f.file(u"Player_02.sav"_s).toStdString()});
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(w.LblName->caption().trimmed(), u"Second"_s);
    QVERIFY(w.BitBtnSave->isEnabled());
    QVERIFY(w.BitBtnSaveAs->isEnabled());

    w.close(); // the outro, then the end
    QVERIFY(w.isVisible());
    f.finishIntro();
    QTRY_COMPARE(f.quits, 1);
}

void TestLife::noProfileStillRunsTheIntro()
{
    fixture::Window f;
    WindowProbe &w = f.create();
    QVERIFY(f.errors.isEmpty());
    QVERIFY(w.ProfileList && w.ProfileList->empty());
    QVERIFY(!w.SpdBtnNameL->isEnabled());
    QVERIFY(!w.SpdBtnNameR->isEnabled());
    QVERIFY(!w.BitBtnSave->isEnabled());
    QVERIFY(!w.BitBtnSaveAs->isEnabled());
    QVERIFY(w.BitBtnOpen->isEnabled());
    QVERIFY(w.TmrIntro->enabled());
    f.finishIntro();
    QVERIFY(w.PnlEditor->isVisible());
}

void TestLife::windowSystemCloseIsACloseRequest()
{
    fixture::Window f;
    WindowProbe &w = f.showEditor();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    systeminput::pressAltF4(&w);
    QTRY_VERIFY(!w.PnlEditor->isVisible());
    QVERIFY(w.isVisible());
    QVERIFY(w.TmrIntro->enabled());
    // The outro stays where it is, however late the window system delivers the next keys (on
    // a busy machine Wine took longer than the whole outro).
    w.TmrIntro->setInterval(3600 * 1000);
    systeminput::pressAltF4(&w); // during the outro: at once
    QTRY_VERIFY(!w.isVisible());
    QTRY_COMPARE(f.quits, 1);
}

// The timer itself drives the intro: the panel shows after two long waits and four moves.
void TestLife::intervalsRunOnTheRealClock()
{
    fixture::Window f;
    WindowProbe &w = f.create();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(w.PnlEditor->isVisible(), 10000);
    const qint64 elapsed = clock.elapsed();
    qInfo("editor panel shown after %lld ms (4262 ms nominal)", elapsed);
    QVERIFY(elapsed >= 3900);
    QCOMPARE(f.introRightX(), 496);
}

void TestLife::windowShowsBeforeTheSearchEnds_data()
{
    QTest::addColumn<bool>("introFirst");
    QTest::newRow("search ends during the intro") << false;
    QTest::newRow("search ends after the intro") << true;
}

// The registry look-up of a large Steam library must not keep the window from showing: the
// closed title picture is on the screen and the intro runs while the search goes on; the panel
// never shows before the profile it is to show.
void TestLife::windowShowsBeforeTheSearchEnds()
{
    QFETCH(bool, introFirst);
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, {}, "Searched");
    f.registryGate = std::make_unique<QSemaphore>();
    WindowProbe &w = f.create();
    QVERIFY(w.searching());
    QVERIFY(w.TmrIntro->enabled());
    QString where;
    QVERIFY2(sameInsideBorder(w.grab().toImage(), expectedFrame(0, 111), &where),
             qPrintable(where));
    QVERIFY(!w.ProfileList);

    if (introFirst) {
        f.finishIntro();
        QVERIFY(!w.PnlEditor->isVisible());
    } else {
        w.TmrIntro->onTimer(w.TmrIntro); // the first tick: still the closed picture
    }
    f.registryGate->release();
    QTRY_VERIFY(!w.searching());
    QCOMPARE(w.LblName->caption().trimmed(), u"Searched"_s);
    QCOMPARE(w.PnlEditor->isVisible(), introFirst);
    QCOMPARE(w.TmrIntro->enabled(), !introFirst);
    f.finishIntro();
    QVERIFY(w.PnlEditor->isVisible());
    QVERIFY(f.errors.isEmpty());
}

// A close request while the search runs ends the program at once, as during any intro; the
// search's result is not used.
void TestLife::closeDuringTheSearchEndsAtOnce()
{
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, {});
    f.registryGate = std::make_unique<QSemaphore>();
    WindowProbe &w = f.create();
    w.close();
    QVERIFY(!w.isVisible());
    QTRY_COMPARE(f.quits, 1);
    f.registryGate->release();
    QTRY_VERIFY(!w.searching());
    QVERIFY(!w.ProfileList);
    QVERIFY(f.errors.isEmpty());
}

namespace {

// Runs `during` inside the first paint of the widget it watches.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *widget, std::function<void()> during)
        : QObject(widget), m_during(std::move(during))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            m_during();
        }
        return false;
    }

private:
    std::function<void()> m_during;
};

// How far below normal the calling thread runs: its nice value; on Windows, 1 below normal.
int loweredBy()
{
#ifdef Q_OS_WIN
    return -::GetThreadPriority(::GetCurrentThread());
#else
    return ::getpriority(PRIO_PROCESS, 0);
#endif
}

} // namespace

// On a machine of two cores, the start-up search's reading took the cores the first frame needs:
// it starts once that frame has gone to the window system, and runs below the GUI thread. A
// search already running would read the registry within moments of the first paint.
void TestLife::searchFollowsTheFirstFrame()
{
    fixture::Window f;
    f.addProfile(u"Player_01.sav"_s, {}, "Searched");
    std::atomic<int> priority = 0;
    f.onRegistryRead = [&] { priority = loweredBy(); };
    WindowProbe &w = f.create(false);
    int readsDuringThePaint = -1;
    new FirstPaintWatch(&w, [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (f.registryReads == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        readsDuringThePaint = f.registryReads;
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(!w.searching());
    QCOMPARE(readsDuringThePaint, 0);
    QCOMPARE(f.registryReads.load(), 1);
    QCOMPARE(w.LblName->caption().trimmed(), u"Searched"_s);
    QVERIFY2(priority > loweredBy(),
             qPrintable(u"search %1, GUI %2"_s.arg(priority.load()).arg(loweredBy())));
    QVERIFY(f.errors.isEmpty());
}

QTEST_MAIN(TestLife)
#include "tst_life.moc"
