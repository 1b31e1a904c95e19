// The window facing what others named: outside text in its message boxes stays text, however
// much it looks like HTML, and a folder whose name is no UTF-8 is followed like any other.
// POSIX only (FIFOs, names as bytes).

#include "FifoSpy.h"
#include "WhenModal.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>

using namespace Qt::StringLiterals;
using whenmodal::whenModal;

namespace {

struct Box
{
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Notes the next message box as it shows, and closes it.
void noteBox(QObject *context, Box &seen)
{
    whenModal(context, [&seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        seen.text = box->text();
        if (const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s))
            seen.format = label->textFormat();
        box->accept();
    });
}

} // namespace

class TestOutside : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxesShowTextAsText_data();
    void messageBoxesShowTextAsText();
};

void TestOutside::messageBoxesShowTextAsText_data()
{
    QTest::addColumn<bool>("inPilotName");
    // A folder can hold no "/", a path can: the folder "<img src=" below which the path goes on.
    QTest::newRow("a folder named <img src=FIFO> in a message about a file") << false;
    // 19 characters fit: the picture is looked for in the current folder.
    QTest::newRow("a pilot named <img src=FIFO> in the message about another pilot") << true;
}

void TestOutside::messageBoxesShowTextAsText()
{
    QFETCH(bool, inPilotName);
    fixture::Window f;
    f.app.setErrorReporter({}); // the real box
    const QString fifo = f.dir.filePath(u"f"_s);
    testfiles::FifoSpy spy(fifo);
    QVERIFY(spy.made());
    whenmodal::Guard guard;
    Box seen;
    QString name;
    if (inPilotName) {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(f.dir.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        TFrmMain &w = f.showEditor({});
        QTest::mouseClick(w.SpdBtnRankR, Qt::LeftButton);
        name = u"<img src=f>"_s;
        fixture::writeFile(f.file(u"Player_01.sav"_s), fixture::profileBytes({}, name.toLatin1()));
        noteBox(this, seen);
        QTest::mouseClick(w.BitBtnSave, Qt::LeftButton);
    } else {
        name = u"<img src=%1>"_s.arg(fifo);
        const QString missing = f.dir.filePath(name + u"/Player_01.sav"_s);
        noteBox(this, seen);
        f.showEditorOn({QFile::encodeName(missing).toStdString()});
    }
    QVERIFY2(!spy.opened(), "the message was taken for HTML, and its picture read");
    QVERIFY2(seen.text.contains(name), qPrintable(seen.text));
    QCOMPARE(seen.format, Qt::PlainText);
}

QTEST_MAIN(TestOutside)
#include "tst_outside.moc"
