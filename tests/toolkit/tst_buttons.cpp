// The push and speed buttons: where the picture goes, its transparent and greyed looks, clicks,
// the keyboard focus and keys.

#include "toolkit/BitBtn.h"
#include "toolkit/Classic3D.h"
#include "toolkit/Glyph.h"
#include "toolkit/SpeedButton.h"

#include <QTest>

using namespace toolkit;

namespace {

// Checks the two button classes pixel by pixel and event by event: a test gives a button a small
// known picture or sends it mouse and key events, then compares grabbed pixels or recorded clicks
// with the expected ones. picture() supplies the glyph, render() and count() read the result back,
// and ButtonPair supplies an active window where focus has to move. The classic colours get a full
// alpha byte because pixel() on an RGB32 image returns one.
const QRgb kFace = classic::kButtonFace | 0xFF000000u;
const QRgb kShadow = classic::kButtonShadow | 0xFF000000u;
const QRgb kHighlight = classic::kButtonHighlight | 0xFF000000u;
const QRgb kLime = qRgb(0, 255, 0);

// A 6 x 5 picture on lime, lime also in its bottom-left pixel: black at (1, 1) and (2, 2),
// maroon (dark) at (2, 1), white at (4, 1), aqua (light) at (1, 3), lime again at (4, 3).
QImage picture()
{
    // Painted in RGB32, where setPixel() takes a colour, but returned as an indexed image, so a
    // button is also tested with a glyph whose format it has to convert.
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(kLime);
    image.setPixel(1, 1, qRgb(0, 0, 0));
    image.setPixel(2, 2, qRgb(0, 0, 0));
    image.setPixel(2, 1, qRgb(128, 0, 0));
    image.setPixel(4, 1, qRgb(255, 255, 255));
    image.setPixel(1, 3, qRgb(0, 255, 255));
    return image.convertToFormat(QImage::Format_Indexed8);
}

QImage render(QWidget &widget)
{
    // grab() paints the widget without its being shown. The fixed format makes pixel() return
    // opaque values that compare exactly with the constants above.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int count(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Two buttons in a window of their own, for what needs real keyboard focus.
template<class First, class Second> struct ButtonPair
{
    ButtonPair(const QString &firstName, const QRect &firstPlace, const QString &secondName,
               const QRect &secondPlace)
        : first(new First(&window, firstName)), second(new Second(&window, secondName))
    {
        first->setGeometry(firstPlace);
        second->setGeometry(secondPlace);
    }

    // Shows the window and makes it the active one; false when it never becomes active.
    [[nodiscard]] bool showActive()
    {
        window.show();
        window.activateWindow();
        // Activation arrives some time after the request, so it is waited for; a widget has no
        // focus while its window is not the active one.
        return QTest::qWaitForWindowActive(&window);
    }

    // Declared before the buttons, since members are initialised in that order and both
    // constructors receive its address. The tests' structured bindings rely on the same order:
    // window, first, second.
    QWidget window;
    First *first;
    Second *second;
};

} // namespace

// Qt Test runs the private slots in their declared order and calls glyphPosition() once for each
// row of glyphPosition_data(). A failed check returns from its slot, and the next slot still runs.
class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    void glyphPosition_data();
    void glyphPosition();
    void glyphHidesItsBottomLeftColour();
    void disabledGlyphIsEmbossed();
    void speedButtonClicksOnReleaseInside();
    void speedButtonTakesTheFocusFromTheKeyboardOnly();
    void pressedButtonShiftsItsGlyph();
    void bitBtnTakesFocusAndKeys();
    void bitBtnShowsItsFocus();
};

void TestButtons::glyphPosition_data()
{
    QTest::addColumn<QSize>("button");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<QPoint>("up");
    // The offset is half the spare room, rounded up: (58 - 56 + 1) / 2 = 1 across and (29 - 27 +
    // 1) / 2 = 1 down.
    QTest::newRow("word on push button") << QSize(58, 29) << QSize(56, 27) << QPoint(1, 1);
    // A single spare pixel goes to the left: (57 - 56 + 1) / 2 = 1, where plain halving would give
    // 0.
    QTest::newRow("word on narrower button") << QSize(57, 29) << QSize(56, 27) << QPoint(1, 1);
    QTest::newRow("arrow fills stepper") << QSize(23, 23) << QSize(23, 23) << QPoint(0, 0);
    QTest::newRow("corner emblem") << QSize(101, 96) << QSize(99, 94) << QPoint(1, 1);
    // Odd and even room in one row: 5 spare pixels across give 3, 4 down give 2.
    QTest::newRow("small glyph") << QSize(10, 9) << QSize(5, 5) << QPoint(3, 2);
}

void TestButtons::glyphPosition()
{
    QFETCH(QSize, button);
    QFETCH(QSize, glyph);
    QFETCH(QPoint, up);
    QImage image(glyph, QImage::Format_RGB32);
    image.fill(Qt::black);
    const Glyph g(image);
    QCOMPARE(g.position(button, false), up);
    // The pressed glyph moves one pixel both ways even when it fills the button and has no room,
    // as in the 23 x 23 row.
    QCOMPARE(g.position(button, true), up + QPoint(1, 1));
}

void TestButtons::glyphHidesItsBottomLeftColour()
{
    SpeedButton button(nullptr, QStringLiteral("SpdBtnTest"));
    button.resize(10, 9);
    button.setGlyph(picture());
    QCOMPARE(button.glyph().format(), QImage::Format_RGB32);
    const QImage image = render(button);
    const QPoint at(2, 2); // ((10 - 6 + 1) / 2, (9 - 5 + 1) / 2)
    QCOMPARE(image.pixel(at + QPoint(1, 1)), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(at + QPoint(2, 1)), qRgb(128, 0, 0));
    QCOMPARE(image.pixel(at + QPoint(4, 1)), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(at + QPoint(1, 3)), qRgb(0, 255, 255));
    // Lime away from the corner is transparent too: the corner pixel only picks the colour, and
    // pixels of that colour show the face wherever they lie.
    QCOMPARE(image.pixel(at + QPoint(4, 3)), kFace);
    QCOMPARE(image.pixel(at + QPoint(3, 3)), kFace);
    QCOMPARE(count(image, kLime), 0);
}

void TestButtons::disabledGlyphIsEmbossed()
{
    SpeedButton button;
    button.resize(10, 9);
    button.setGlyph(picture());
    button.setEnabled(false);
    const QImage image = render(button);
    const QPoint at(2, 2);
    // Dark pixels (1, 1), (2, 1), (2, 2): shadow in place, highlight one down and right,
    // shadow winning where both fall.
    for (const QPoint p : {QPoint(1, 1), QPoint(2, 1), QPoint(2, 2)})
        QCOMPARE(image.pixel(at + p), kShadow);
    // These highlights come from (2, 1) and (2, 2). The one from (1, 1) falls on (2, 2), which is
    // dark itself and stays shadow.
    for (const QPoint p : {QPoint(3, 2), QPoint(3, 3)})
        QCOMPARE(image.pixel(at + p), kHighlight);
    // Light pixels vanish into the face.
    QCOMPARE(image.pixel(at + QPoint(4, 1)), kFace);
    QCOMPARE(image.pixel(at + QPoint(1, 3)), kFace);
    // Black and maroon are counted inside the glyph's 6 x 5 pixels only, so the colours of the
    // button's border cannot disturb the result.
    const QImage glyphArea = image.copy(QRect(at, QSize(6, 5)));
    QCOMPARE(count(glyphArea, qRgb(0, 0, 0)) + count(glyphArea, qRgb(128, 0, 0)), 0);
    QCOMPARE(count(image, qRgb(0, 255, 255)) + count(image, kLime), 0);
}

void TestButtons::speedButtonClicksOnReleaseInside()
{
    SpeedButton button(nullptr, QStringLiteral("SpdBtnMisnR"));
    button.resize(23, 23);
    QList<QObject *> senders;
    button.onClick = [&](QObject *sender) { senders.append(sender); };

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(senders.isEmpty());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(senders, QList<QObject *>{&button});

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // x = 30 is outside the 23 pixel width, so this release cancels the click. The right button
    // gives none either, and one check covers both.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 5));
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(senders.size(), 1);

    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(senders.size(), 1);
}

// A click leaves the focus where it was, as on the game's platform; Tab reaches the button,
// which then shows its focus rectangle, and Space and Enter click it.
void TestButtons::speedButtonTakesTheFocusFromTheKeyboardOnly()
{
    ButtonPair<BitBtn, SpeedButton> f(QStringLiteral("BitBtnOpen"), QRect(0, 0, 58, 29),
                                      QStringLiteral("SpdBtnNameL"), QRect(0, 30, 23, 23));
    auto &[window, push, speed] = f;
    QVERIFY(f.showActive());
    push->setFocus();
    QVERIFY(push->hasFocus());
    int clicks = 0;
    speed->onClick = [&](QObject *) { ++clicks; };
    speed->setGlyph(picture());
    QTest::mouseClick(speed, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QVERIFY(push->hasFocus());
    // Taken while the push button has the focus; the speed button must look exactly like this
    // again once the focus has left it.
    const QImage unfocused = speed->grab().toImage();
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(speed->hasFocus());
    QVERIFY(speed->grab().toImage() != unfocused);
    QTest::keyClick(speed, Qt::Key_Space);
    QCOMPARE(clicks, 2);
    QTest::keyClick(speed, Qt::Key_Return);
    QCOMPARE(clicks, 3);
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(push->hasFocus());
    QCOMPARE(speed->grab().toImage(), unfocused);
}

void TestButtons::pressedButtonShiftsItsGlyph()
{
    SpeedButton speed;
    speed.resize(10, 9);
    speed.setGlyph(picture());
    BitBtn push;
    push.resize(10, 9);
    push.setGlyph(picture());
    // At 10 x 9 the glyph sits at (2, 2), so its black (1, 1) shows at (3, 3). Pressed, it sits at
    // (3, 3), and its black and maroon pixels move to (4, 4) and (5, 4).
    for (QAbstractButton *button :
         {static_cast<QAbstractButton *>(&speed), static_cast<QAbstractButton *>(&push)}) {
        QCOMPARE(render(*button).pixel(3, 3), qRgb(0, 0, 0));
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        const QImage down = render(*button);
        // Released before the checks, because a failed QCOMPARE returns at once and would skip it.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(down.pixel(4, 4), qRgb(0, 0, 0));
        QCOMPARE(down.pixel(5, 4), qRgb(128, 0, 0));
        QVERIFY(down.pixel(3, 3) != qRgb(0, 0, 0));
        QCOMPARE(count(down, kLime), 0);
    }
}

void TestButtons::bitBtnTakesFocusAndKeys()
{
    ButtonPair<BitBtn, BitBtn> f(QStringLiteral("BitBtnOpen"), QRect(2, 2, 58, 29),
                                 QStringLiteral("BitBtnSave"), QRect(60, 2, 57, 29));
    auto &[window, first, second] = f;
    QWidget::setTabOrder(first, second);
    QList<QObject *> clicks;
    second->onClick = [&](QObject *sender) { clicks.append(sender); };
    QVERIFY(f.showActive());

    first->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(second->hasFocus());

    QTest::keyPress(second, Qt::Key_Space);
    // Space clicks when it is let go, Return and Enter as soon as they go down: their presses
    // below have no release.
    QVERIFY(clicks.isEmpty());
    QTest::keyRelease(second, Qt::Key_Space);
    QCOMPARE(clicks.size(), 1);
    QTest::keyPress(second, Qt::Key_Return);
    QCOMPARE(clicks.size(), 2);
    QTest::keyPress(second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicks, (QList<QObject *>{second, second, second}));

    // Unlike the speed button, a push button takes the focus when it is clicked with the mouse.
    first->setFocus();
    QTest::mouseClick(second, Qt::LeftButton);
    QVERIFY(second->hasFocus());
    QCOMPARE(clicks.size(), 4);
}

void TestButtons::bitBtnShowsItsFocus()
{
    ButtonPair<BitBtn, BitBtn> f(QStringLiteral("BitBtnQuit"), QRect(0, 0, 57, 29),
                                 QStringLiteral("BitBtnOpen"), QRect(0, 30, 57, 29));
    auto &[window, button, other] = f;
    QVERIFY(f.showActive());

    // The focus goes to the other button first, so that the plain image is certain to lack it.
    other->setFocus();
    const QImage plain = render(*button);
    QCOMPARE(plain.pixel(0, 0), kHighlight);
    QCOMPARE(plain.pixel(56, 28), qRgb(0, 0, 0));
    QCOMPARE(plain.pixel(4, 4), kFace);

    button->setFocus();
    const QImage focused = render(*button);
    QCOMPARE(focused.pixel(0, 0), qRgb(0, 0, 0)); // black outline
    QCOMPARE(focused.pixel(1, 1), kHighlight);    // the raised edge inside it
    // 63 is 255 - 192, a face channel of 192 inverted.
    QCOMPARE(focused.pixel(4, 4), qRgb(63, 63, 63));
    QCOMPARE(focused.pixel(5, 4), kFace); // dotted: every other pixel inverted
    QCOMPARE(focused.pixel(6, 4), qRgb(63, 63, 63));
}

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is declared in a
// source file.
QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
