// The window facing what others named: outside text in its message boxes stays text, however
// much it looks like HTML, and a folder whose name is no UTF-8 is followed like any other.
// POSIX only (FIFOs, names as bytes).

#include "FifoSpy.h"
#include "WhenModal.h"
#include "WindowFixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>

#include <fstream>
#include <sys/stat.h>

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

// A folder named "Halv\xf6rn" (ISO 8859-1, no UTF-8) in the fixture's folder, holding
// Player_01.sav with `p`; the profile's path as the system spells it.
std::string profileInLatin1Folder(const fixture::Window &f, const veltrix::PlayerProfile &p)
{
    const std::string folder = QFile::encodeName(f.dir.path()).toStdString() + "/Halv\xf6rn";
    if (::mkdir(folder.c_str(), 0700) != 0)
        return {};
    const std::string path = folder + "/Player_01.sav";
    const QByteArray bytes = fixture::profileBytes(p, "Kestrel");
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
}

} // namespace

class TestOutside : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxesShowTextAsText_data();
    void messageBoxesShowTextAsText();
    void aFolderNotInUtf8IsFollowed();
    void saveAsStartsInAFolderNotInUtf8();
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
        WindowProbe &w = f.showEditor({});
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

// The game writes the shown profile in a folder whose name is no UTF-8: the window follows, as
// in any other folder.
void TestOutside::aFolderNotInUtf8IsFollowed()
{
    fixture::Window f;
    veltrix::PlayerProfile p;
    p.Rank = 2;
    const std::string path = profileInLatin1Folder(f, p);
    QVERIFY(!path.empty());
    WindowProbe &w = f.showEditorOn({path});
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    const QString before = w.LblRank->caption();
    p.Rank = 7;
    const QByteArray bytes = fixture::profileBytes(p, "Kestrel");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.constData(), bytes.size());
    QTRY_COMPARE(int(f.playerProfile().Rank), 7);
    QVERIFY(w.LblRank->caption() != before);
}

// Save As starts in the shown profile's folder, whose name is no UTF-8, lists its files, and
// writes the copy there.
void TestOutside::saveAsStartsInAFolderNotInUtf8()
{
    fixture::Window f;
    const std::string path = profileInLatin1Folder(f, {});
    QVERIFY(!path.empty());
    WindowProbe &w = f.showEditorOn({path});
    QStringList listed;
    w.SaveDlg->setExecutor([&listed](QFileDialog &dialog) {
        listed = dialog.directory().entryList(QDir::Files);
        dialog.selectFile(u"Player_05.sav"_s);
        return true;
    });
    QTest::mouseClick(w.BitBtnSaveAs, Qt::LeftButton);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(listed, QStringList{u"Player_01.sav"_s});
    const std::string copy = path.substr(0, path.rfind('/')) + "/Player_05.sav";
    struct stat info
    {
    };
    QCOMPARE(::stat(copy.c_str(), &info), 0);
    QCOMPARE(qint64(info.st_size), qint64(161));
}

QTEST_MAIN(TestOutside)
#include "tst_outside.moc"
