// Qt's own boxes and tooltips, which the file dialog fills with file names, show them as text
// once the toolkit's application object exists: a name such as "<img src=FIFO>" would
// otherwise be taken for HTML, its picture read, and the window wait for good. POSIX only.

#include "FifoSpy.h"
#include "TestFiles.h"
#include "WhenModal.h"
#include "toolkit/Application.h"
#include "toolkit/SaveDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace toolkit;
using namespace Qt::StringLiterals;
using whenmodal::whenModal;

class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void qtsOwnTextIsText_data();
    void qtsOwnTextIsText();
};

void TestPlainText::qtsOwnTextIsText_data()
{
    QTest::addColumn<bool>("tooltip");
    QTest::newRow("the question before replacing a file named <img src=FIFO>") << false;
    QTest::newRow("the sidebar's tooltip of a folder named <img src=FIFO>") << true;
}

void TestPlainText::qtsOwnTextIsText()
{
    QFETCH(bool, tooltip);
    Application app;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    testfiles::FifoSpy spy(dir.filePath(u"f"_s));
    QVERIFY(spy.made());
    // A relative picture is looked for in the current folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    whenmodal::Guard guard;

    SaveDialog save;
    save.setOptions(FileDialog::OverwritePrompt);
    save.setInitialDir(dir.path());
    const QString folder = dir.filePath(u"<img src=f>"_s);
    QVERIFY(QDir().mkpath(folder));
    save.setSidebarFolders({folder});
    testfiles::writeFile(dir.filePath(u"<img src=f>.sav"_s), "x");
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    if (tooltip) {
        save.setExecutor([&](QFileDialog &dialog) {
            dialog.show();
            auto *sidebar = dialog.findChild<QListView *>(u"sidebar"_s);
            if (!sidebar)
                return false;
            for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                const QModelIndex index = sidebar->model()->index(row, 0);
                if (!index.data(Qt::ToolTipRole).toString().contains(u"<img"_s))
                    continue;
                const QPoint at = sidebar->visualRect(index).center();
                QHelpEvent help(QEvent::ToolTip, at, sidebar->viewport()->mapToGlobal(at));
                QApplication::sendEvent(sidebar->viewport(), &help);
                for (QWidget *shown : QApplication::topLevelWidgets()) {
                    if (shown->inherits("QTipLabel") && shown->isVisible()) {
                        text = static_cast<QLabel *>(shown)->text();
                        format = static_cast<QLabel *>(shown)->textFormat();
                    }
                }
            }
            return false;
        });
        (void)save.execute();
    } else {
        whenModal(this, [&](QWidget *dialog) {
            whenModal(this, [&](QWidget *box) {
                auto *messageBox = qobject_cast<QMessageBox *>(box);
                QVERIFY(messageBox);
                text = messageBox->text();
                if (const auto *label = messageBox->findChild<QLabel *>(u"qt_msgbox_label"_s))
                    format = label->textFormat();
                messageBox->button(QMessageBox::No)->click();
                QTimer::singleShot(0, dialog,
                                   [dialog] { static_cast<QDialog *>(dialog)->reject(); });
            });
            auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            QVERIFY(edit);
            edit->setText(u"<img src=f>.sav"_s);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(!save.execute());
    }
    QVERIFY2(!spy.opened(), "the text was taken for HTML, and its picture read");
    QVERIFY2(text.contains(u"<img src=f>"_s), qPrintable(text));
    QCOMPARE(format, Qt::PlainText);
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
