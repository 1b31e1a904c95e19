// Start-up, the title animation tick by tick, and every kind of close request.

#include "SystemInput.h"
#include "WindowFixture.h"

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

void checkTick(const TFrmMain &w, const Tick &t, int n)
{
    const QString at = u"tick %1"_s.arg(n);
    QVERIFY2(toolkit::tag(w.TmrIntro) == t.tag, qPrintable(at));
    QVERIFY2(w.IntroLeftX == t.left, qPrintable(at + u" left %1"_s.arg(w.IntroLeftX)));
    QVERIFY2(w.IntroRightX == t.right, qPrintable(at + u" right %1"_s.arg(w.IntroRightX)));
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
    void failedStartShowsTheErrorAndStillQuits_data();
    void failedStartShowsTheErrorAndStillQuits();
    void noProfileStillRunsTheIntro();
    void windowSystemCloseIsACloseRequest();
    void intervalsRunOnTheRealClock();
};

void TestLife::introAndOutroTimelines()
{
    fixture::Window f;
    TFrmMain &w = f.create();
    checkTick(w, {0, 0, 111, 1977, true, false}, 0);
    const Tick intro[] = {
        {1, 0, 111, 1977, true, false},  {1, -77, 188, 77, true, false},
        {1, -154, 265, 77, true, false}, {1, -231, 342, 77, true, false},
        {1, -308, 419, 77, true, false}, {1, -385, 496, 77, false, true},
    };
    int n = 1;
    for (const Tick &t : intro) {
        w.TmrIntroTimer(w.TmrIntro);
        checkTick(w, t, n++);
    }

    w.close();
    QVERIFY(w.isVisible());
    QVERIFY(!w.IntroOpening);
    checkTick(w, {1, -385, 496, 77, true, false}, 0);
    const Tick outro[] = {
        {1, -308, 419, 77, true, false}, {1, -231, 342, 77, true, false},
        {1, -154, 265, 77, true, false}, {1, -77, 188, 77, true, false},
        {1, 0, 111, 77, true, false},    {2, 0, 111, 1997, true, false},
    };
    n = 1;
    for (const Tick &t : outro) {
        w.TmrIntroTimer(w.TmrIntro);
        checkTick(w, t, n++);
    }
    QCOMPARE(f.quits, 0);
    w.TmrIntroTimer(w.TmrIntro);
    QVERIFY(!w.TmrIntro->enabled());
    QTRY_COMPARE(f.quits, 1);
    QVERIFY(f.errors.isEmpty());
}

// The band and the two halves paint every pixel of every frame, opening and closing; the
// window is never erased, so nothing else could.
void TestLife::everyFrameIsPaintedWhole()
{
    fixture::Window f;
    TFrmMain &w = f.create();
    QString where;
    QVERIFY2(sameInsideBorder(w.grab().toImage(), expectedFrame(0, 111), &where),
             qPrintable(where));
    w.TmrIntroTimer(w.TmrIntro);
    for (int tick = 2; tick <= 5; ++tick) {
        w.TmrIntroTimer(w.TmrIntro);
        QVERIFY2(sameInsideBorder(w.grab().toImage(), expectedFrame(w.IntroLeftX, w.IntroRightX),
                                  &where),
                 qPrintable(u"opening tick %1 at %2"_s.arg(tick).arg(where)));
    }
    w.TmrIntroTimer(w.TmrIntro); // the panel shows
    w.close();
    for (int tick = 1; tick <= 5; ++tick) {
        w.TmrIntroTimer(w.TmrIntro);
        QVERIFY2(sameInsideBorder(w.grab().toImage(), expectedFrame(w.IntroLeftX, w.IntroRightX),
                                  &where),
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
    TFrmMain &w = f.create();
    for (int i = 0; i < introTicks; ++i)
        w.TmrIntroTimer(w.TmrIntro);
    if (outroTicks >= 0) {
        w.close();
        for (int i = 0; i < outroTicks; ++i)
            w.TmrIntroTimer(w.TmrIntro);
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
    f.addProfile(u"Player_01.sav"_s, {});
    TFrmMain &w = f.create();
    f.finishIntro();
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
        w.TmrIntroTimer(w.TmrIntro);
        ++ticks;
    }
    QCOMPARE(ticks, 7);
    QTRY_COMPARE(f.quits, 1);
}

void TestLife::failedStartShowsTheErrorAndStillQuits_data()
{
    QTest::addColumn<bool>("registryFails");
    QTest::addColumn<QString>("message");
    QTest::newRow("registry value not text") << true << u"REG_DWORD"_s;
    QTest::newRow("first profile unreadable") << false << u"is not a player profile"_s;
}

// An error in the show handler skips its remaining steps: no intro, no panel; a close request
// then goes straight to the final pause and ends the program.
void TestLife::failedStartShowsTheErrorAndStillQuits()
{
    QFETCH(bool, registryFails);
    QFETCH(QString, message);
    fixture::Window f;
    f.registryTypeError = registryFails;
    f.addProfile(u"Player_01.sav"_s, {}, "Pilot", 40);
    TFrmMain &w = f.create();
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().contains(message), qPrintable(f.errors.first()));
    QVERIFY(w.isVisible());
    QVERIFY(!w.TmrIntro->enabled());
    QVERIFY(!w.PnlEditor->isVisible());
    QCOMPARE(w.ProfileList != nullptr, !registryFails);

    w.close();
    QVERIFY(w.isVisible());
    w.TmrIntroTimer(w.TmrIntro);
    QCOMPARE(toolkit::tag(w.TmrIntro), 2);
    QCOMPARE(w.TmrIntro->interval(), 1997);
    QCOMPARE(w.IntroLeftX, 0);
    w.TmrIntroTimer(w.TmrIntro);
    QTRY_COMPARE(f.quits, 1);
    QVERIFY(!w.PnlEditor->isVisible());
}

void TestLife::noProfileStillRunsTheIntro()
{
    fixture::Window f;
    TFrmMain &w = f.create();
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
    TFrmMain &w = f.create();
    f.finishIntro();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    systeminput::pressAltF4(&w);
    QTRY_VERIFY(!w.PnlEditor->isVisible());
    QVERIFY(w.isVisible());
    QVERIFY(w.TmrIntro->enabled());
    systeminput::pressAltF4(&w); // during the outro: at once
    QTRY_VERIFY(!w.isVisible());
    QTRY_COMPARE(f.quits, 1);
}

// The timer itself drives the intro: the panel shows after two long waits and four moves.
void TestLife::intervalsRunOnTheRealClock()
{
    fixture::Window f;
    TFrmMain &w = f.create();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(w.PnlEditor->isVisible(), 10000);
    const qint64 elapsed = clock.elapsed();
    qInfo("editor panel shown after %lld ms (4262 ms nominal)", elapsed);
    QVERIFY(elapsed >= 3900);
    QCOMPARE(w.IntroRightX, 496);
}

QTEST_MAIN(TestLife)
#include "tst_life.moc"
