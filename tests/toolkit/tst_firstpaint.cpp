// The wait for a widget's first frame: the call comes once, after the widget and its children
// have been painted, in the opposite order of asking, and never for a widget that went first.

#include "toolkit/FirstPaint.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class Counted : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;
    bool painting = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        painting = true;
        ++paints;
        painting = false;
    }
};

} // namespace

class TestFirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void callsOnceAfterThePaints_data();
    void callsOnceAfterThePaints();
    void noCallForAWidgetGoneFirst();
};

void TestFirstPaint::callsOnceAfterThePaints_data()
{
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("called");
    QTest::newRow("one") << QStringList{u"a"_s} << QStringList{u"a"_s};
    QTest::newRow("three, the last first")
        << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"c"_s, u"b"_s, u"a"_s};
}

void TestFirstPaint::callsOnceAfterThePaints()
{
    QFETCH(QStringList, asked);
    QFETCH(QStringList, called);
    Counted window;
    window.resize(120, 80);
    auto *child = new Counted(&window);
    child->setGeometry(10, 10, 40, 30);
    QStringList calls;
    for (const QString &name : asked) {
        toolkit::afterFirstPaint(&window, [&, name] {
            // Not inside a paint, and only once the window and its child have both been drawn.
            QVERIFY(!window.painting && !child->painting);
            QVERIFY(window.paints > 0 && child->paints > 0);
            calls << name;
        });
    }
    QCoreApplication::processEvents();
    QVERIFY(calls.isEmpty()); // not shown, not painted

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(calls, called);

    window.repaint();
    window.update();
    QTest::qWait(50);
    QCOMPARE(calls, called);
}

void TestFirstPaint::noCallForAWidgetGoneFirst()
{
    int calls = 0;
    auto window = std::make_unique<Counted>();
    toolkit::afterFirstPaint(window.get(), [&calls] { ++calls; });
    // Painted, and gone before the call that waits for the rest of the frame could run.
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QCoreApplication::sendEvent(window.get(), &paint);
    QCOMPARE(window->paints, 1);
    window.reset();
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
}

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
