// The file dialogs on screens of several sizes at twice the scale, as on a Steam Deck docked at
// 2x: the whole dialog, its buttons and its boxes on the screen the window is on.

#include "WhenModal.h"
#include "toolkit/OpenDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace toolkit;
using namespace Qt::StringLiterals;

namespace {

// Builds an offscreen desktop from one table of screens, opens the file dialog from a window on
// each of them and checks where it lands. main() writes the table out as the platform's
// configuration and sets the environment before QApplication is constructed, because the platform
// and the scale factor are taken from there at that moment. The data function makes one row of
// each table entry, and the test finds its screen again by name. The dialog is measured while it
// is modal, and the measurements are compared once execute() has returned.
struct Screen
{
    const char *name;
    int width, height;
    // At 2x a screen of 1280 x 800 leaves 640 x 400 for the dialog, one of 2560 x 1600 leaves 1280
    // x 800. The dialog's size is compared with Qt's only where this is true.
    bool room; // for the dialog at Qt's own size
};

// Side by side, in device pixels; at 2x each is half as large.
constexpr Screen kScreens[] = {
    {"deck", 1280, 800, false},
    {"laptop", 1366, 768, false},
    {"large", 2560, 1600, true},
};

QString describe(const QRect &r)
{
    return u"%1x%2 at %3,%4"_s.arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QRect onScreen(const QWidget *widget)
{
    // A child's own geometry() is relative to its parent, so its origin is mapped to the desktop
    // to compare it with a screen's area.
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

class TestFileDialogScreens : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_guard = std::make_unique<whenmodal::Guard>(); }
    void cleanup() { m_guard.reset(); }

    void fitsTheWindowsScreen_data();
    void fitsTheWindowsScreen();

private:
    std::unique_ptr<whenmodal::Guard> m_guard;
};

void TestFileDialogScreens::fitsTheWindowsScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("room");
    for (const Screen &s : kScreens)
        QTest::newRow(s.name) << QString::fromLatin1(s.name) << s.room;
}

void TestFileDialogScreens::fitsTheWindowsScreen()
{
    QFETCH(QString, screen);
    QFETCH(bool, room);
    QScreen *target = nullptr;
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == screen)
            target = s;
    QVERIFY(target);
    // The configuration gives each screen a ratio of 1, so the 2 comes from QT_SCALE_FACTOR alone.
    QCOMPARE(target->devicePixelRatio(), 2.0);
    const QRect area = target->availableGeometry();

    QWidget window;
    window.resize(400, 300);
    // Half of 400 x 300, which puts the window around the middle of its screen.
    window.move(area.center() - QPoint(200, 150));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.screen(), target);

    // Qt's own size for the dialog, kept where the screen has room for it.
    QFileDialog plain;
    // Set before the size is read, so that it is the size of the dialog Qt builds from widgets.
    plain.setOption(QFileDialog::DontUseNativeDialog);
    const QSize qtSize = plain.size();

    OpenDialog open(&window, u"OpenDlg"_s);
    open.setFilter(u"Player Profile File (*.SAV)|*.SAV|All Files (*.*)|*.*"_s);
    QRect frame, cancel, types;
    QSize size;
    QScreen *shownOn = nullptr;
    whenmodal::whenModal(this, [&](QWidget *dialog) {
        // Rejects the dialog on every way out of the lambda, also when a QVERIFY returns early;
        // otherwise execute() would go on waiting.
        const auto reject = qScopeGuard([dialog] { static_cast<QDialog *>(dialog)->reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        frame = dialog->frameGeometry();
        size = dialog->size();
        shownOn = dialog->screen();
        // Both names are object names inside Qt's own widget dialog, so either search may give
        // null; that is checked before the pointers are used.
        auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
        auto *combo = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
        QVERIFY(buttons && combo);
        cancel = onScreen(buttons->button(QDialogButtonBox::Cancel));
        types = onScreen(combo);
    });
    // A rejected dialog makes execute() return false. If the lambda never got as far as measuring,
    // shownOn is still null and the next comparison fails.
    QVERIFY(!open.execute());
    QCOMPARE(shownOn, target);
    QVERIFY2(area.contains(frame), qPrintable(describe(frame) + u" on "_s + describe(area)));
    QVERIFY(area.contains(cancel));
    QVERIFY(area.contains(types));
    if (room)
        QCOMPARE(size, qtSize);
}

// The screens are those of the offscreen platform, set before the application starts.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    QByteArray screens;
    int x = 0;
    for (const Screen &s : kScreens) {
        // The screens stand edge to edge: x is 0, then 1280, then 1280 + 1366 = 2646.
        screens += QByteArray(screens.isEmpty() ? "" : ",") + "{\"name\":\"" + s.name +
                   "\",\"x\":" + QByteArray::number(x) +
                   ",\"y\":0,\"width\":" + QByteArray::number(s.width) +
                   ",\"height\":" + QByteArray::number(s.height) +
                   ",\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}";
        x += s.width;
    }
    const QString config = dir.filePath(u"screens.json"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("{\"windowFrameMargins\":true,\"screens\":[" + screens + "]}") < 0)
        return 2;
    // Closing flushes the buffered text, so the platform finds the whole file.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestFileDialogScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog_screens.moc"
