// The window as Qt's accessibility presents it to a screen reader: the interfaces of the real
// controls (names, roles, states, the grids' cells, actions). Qt passes on the events that tell
// of a change only while a screen reader's bridge runs, so tst_atspi listens for those.

#include "WindowFixture.h"

#include <QAccessible>

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface *ifaceOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QAccessibleInterface *iface)
{
    return iface ? iface->text(QAccessible::Name) : u"(no interface)"_s;
}

// Rank 3 (Officer), highest mission 7; medals and passcodes as the rows below expect; the
// lasers and the gold insignia, no other item.
veltrix::PlayerProfile pilot()
{
    veltrix::PlayerProfile p;
    p.Rank = 3;
    p.HighestMission = 7;
    p.Medals[veltrix::medalIndexOfCell(1, 0)] = 1;
    p.Medals[veltrix::medalIndexOfCell(2, 1)] = 2;
    p.Medals[veltrix::medalIndexOfCell(4, 3)] = 3;
    p.Passcodes[veltrix::passcodeIndexOfCell(4, 1)] = 1;
    p.ItemFlags[0] = 1;
    p.ItemFlags[12] = 1;
    return p;
}

} // namespace

class TestWindowAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsHaveNamesAndRoles_data();
    void controlsHaveNamesAndRoles();
    void decorationIsLeftOut();
    void gridsAreTablesOfNamedCells_data();
    void gridsAreTablesOfNamedCells();
    void clickRenamesTheCell_data();
    void clickRenamesTheCell();
    void pictureIsACheckBoxThatFollowsItsClicks_data();
    void pictureIsACheckBoxThatFollowsItsClicks();
    void labelsAreNamedByTheirText_data();
    void labelsAreNamedByTheirText();
    void actionsDoWhatAClickDoes_data();
    void actionsDoWhatAClickDoes();
    void cellActionPressesTheCell_data();
    void cellActionPressesTheCell();
    void arrowsDescribeTheValueTheyStep_data();
    void arrowsDescribeTheValueTheyStep();

private:
    QWidget *widgetNamed(const char *name) const
    {
        return m_fixture->w->findChild<QWidget *>(QString::fromLatin1(name));
    }
    std::unique_ptr<fixture::Window> m_fixture;
};

void TestWindowAccessibility::init()
{
    m_fixture = std::make_unique<fixture::Window>();
    m_fixture->addProfile(u"Player_01.sav"_s, pilot(), "Kestrel");
    m_fixture->showEditor();
    QCOMPARE(m_fixture->errors, QStringList());
}

void TestWindowAccessibility::cleanup()
{
    m_fixture.reset();
}

void TestWindowAccessibility::controlsHaveNamesAndRoles_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");

    using R = QAccessible::Role;
    // The buttons' captions are in their pictures; the third shows CODES until clicked.
    QTest::newRow("open") << "BitBtnOpen"_ba << R::Button << u"Open"_s << true;
    QTest::newRow("save") << "BitBtnSave"_ba << R::Button << u"Save"_s << true;
    QTest::newRow("save as") << "BitBtnSaveAs"_ba << R::Button << u"Save As"_s << true;
    QTest::newRow("codes") << "BitBtnCredits"_ba << R::Button << u"Codes"_s << true;
    QTest::newRow("quit") << "BitBtnQuit"_ba << R::Button << u"Quit"_s << true;
    // One profile: no other pilot either way.
    QTest::newRow("previous pilot")
        << "SpdBtnNameL"_ba << R::Button << u"Previous pilot"_s << false;
    QTest::newRow("next pilot") << "SpdBtnNameR"_ba << R::Button << u"Next pilot"_s << false;
    QTest::newRow("lower mission")
        << "SpdBtnMisnL"_ba << R::Button << u"Lower highest mission"_s << true;
    QTest::newRow("higher mission")
        << "SpdBtnMisnR"_ba << R::Button << u"Higher highest mission"_s << true;
    QTest::newRow("lower rank") << "SpdBtnRankL"_ba << R::Button << u"Lower rank"_s << true;
    QTest::newRow("higher rank") << "SpdBtnRankR"_ba << R::Button << u"Higher rank"_s << true;
    QTest::newRow("pilot") << "LblName"_ba << R::StaticText << u"Kestrel"_s << true;
    QTest::newRow("mission") << "LblMission"_ba << R::StaticText << u"Assault on Kyle II"_s << true;
    QTest::newRow("rank") << "LblRank"_ba << R::StaticText << u"Officer"_s << true;
    QTest::newRow("lasers") << "ImgBLaserA"_ba << R::CheckBox << u"Advanced Lasers"_s << true;
    QTest::newRow("gold insignia")
        << "ImgIGold"_ba << R::CheckBox << u"Gold Plated Insignia - Secret Mission 3"_s << true;
    QTest::newRow("awards") << "StrGridAward"_ba << R::Table << u"Medals"_s << true;
    QTest::newRow("fan site") << "ShpWeb"_ba << R::Link
                              << u"Visit \u2022 The Secrets of Zentaria: Halvorn \u2022"_s << true;
}

void TestWindowAccessibility::controlsHaveNamesAndRoles()
{
    QFETCH(QByteArray, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(bool, enabled);

    QWidget *widget = widgetNamed(control.constData());
    QVERIFY(widget);
    QAccessibleInterface *iface = ifaceOf(widget);
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(nameOf(iface), name);
    QCOMPARE(!iface->state().disabled, enabled);
    QVERIFY(!iface->state().invisible);
}

// The panel offers each control a person can hear or use, once, and no bevel, rectangle or
// hidden picture; the form offers only the panel. Each child knows its place, as AT-SPI asks.
void TestWindowAccessibility::decorationIsLeftOut()
{
    WindowProbe &w = *m_fixture->w;
    QAccessibleInterface *form = ifaceOf(&w);
    QCOMPARE(form->role(), QAccessible::Window);
    QCOMPARE(nameOf(form), u"Veltrix 2.0"_s);
    QCOMPARE(form->childCount(), 1);
    QCOMPARE(form->child(0)->object(), w.PnlEditor);

    QAccessibleInterface *panel = form->child(0);
    QSet<QObject *> offered;
    for (int i = 0; i < panel->childCount(); ++i) {
        QAccessibleInterface *child = panel->child(i);
        QVERIFY(child);
        QCOMPARE(panel->indexOfChild(child), i);
        QCOMPARE(child->parent(), panel);
        // The status line says nothing until the pointer is over a control.
        if (child->object() != w.LblHint)
            QVERIFY2(!nameOf(child).isEmpty(), qPrintable(child->object()->objectName()));
        offered << child->object();
    }
    QSet<QObject *> expected = {w.BitBtnOpen,  w.BitBtnSave,   w.BitBtnSaveAs, w.BitBtnCredits,
                                w.BitBtnQuit,  w.SpdBtnNameL,  w.SpdBtnNameR,  w.SpdBtnMisnL,
                                w.SpdBtnMisnR, w.SpdBtnRankL,  w.SpdBtnRankR,  w.LblName,
                                w.LblMission,  w.LblRank,      w.LblHint,      w.StrGridAward,
                                w.StrGridCode, w.SpdBtnCorner, w.ShpWeb};
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        expected << m_fixture->itemPicture(i);
    QCOMPARE(offered, expected);
    QCOMPARE(panel->childCount(), expected.size());

    // Asked for anyway, a decoration says it is not there.
    for (QWidget *decoration : {static_cast<QWidget *>(w.BvlTop), static_cast<QWidget *>(w.ShpName),
                                static_cast<QWidget *>(w.ImgMGold)})
        QVERIFY2(ifaceOf(decoration)->state().invisible, qPrintable(decoration->objectName()));
}

void TestWindowAccessibility::gridsAreTablesOfNamedCells_data()
{
    QTest::addColumn<QByteArray>("grid");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");

    QTest::addColumn<QString>("rowHeader");
    QTest::addColumn<QString>("columnHeader");

    // A cell says what the status line says of it, then what it holds.
    QTest::newRow("no medal") << "StrGridAward"_ba << 0 << 0
                              << u"Chapter 1 Mission 1: Ambush at Mos Eisley, no medal"_s
                              << u"Chapter 1"_s << u"Mission 1"_s;
    QTest::newRow("bronze") << "StrGridAward"_ba << 1 << 0
                            << u"Chapter 1 Mission 2: Rendezvous on Barkhesh, bronze medal"_s
                            << u"Chapter 1"_s << u"Mission 2"_s;
    QTest::newRow("silver") << "StrGridAward"_ba << 2 << 1
                            << u"Chapter 2 Mission 3: Assault on Kyle II, silver medal"_s
                            << u"Chapter 2"_s << u"Mission 3"_s;
    QTest::newRow("gold, last cell")
        << "StrGridAward"_ba << 4 << 3
        << u"Chapter 4 Mission 5: There is Nothing Here..., gold medal"_s << u"Chapter 4"_s
        << u"Mission 5"_s;
    // The passcode's word and what it does, either of them missing in some.
    QTest::newRow("word, entered")
        << "StrGridCode"_ba << 4 << 1 << u"Passcode 12: MONTAVE, entered"_s
        << u"Passcodes 8 to 14"_s << QString();
    QTest::newRow("word and effect")
        << "StrGridCode"_ba << 0 << 0 << u"Passcode 1: BRAMTEL, All regular missions, not entered"_s
        << u"Passcodes 1 to 7"_s << QString();
    QTest::newRow("neither") << "StrGridCode"_ba << 4 << 0 << u"Passcode 5, not entered"_s
                             << u"Passcodes 1 to 7"_s << QString();
    QTest::newRow("effect only") << "StrGridCode"_ba << 5 << 3
                                 << u"Passcode 27: Secret mission 1, not entered"_s
                                 << u"Passcodes 22 to 28"_s << QString();
    QTest::newRow("last passcode") << "StrGridCode"_ba << 6 << 4
                                   << u"Passcode 35: CAVELIMBOR, Velocity feedback, not entered"_s
                                   << u"Passcodes 29 to 35"_s << QString();
}

void TestWindowAccessibility::gridsAreTablesOfNamedCells()
{
    QFETCH(QByteArray, grid);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, rowHeader);
    QFETCH(QString, columnHeader);

    auto *widget = qobject_cast<toolkit::StringGrid *>(widgetNamed(grid.constData()));
    QVERIFY(widget);
    QAccessibleInterface *table = ifaceOf(widget);
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->columnCount(), widget->colCount());
    QCOMPARE(cells->rowCount(), widget->rowCount());
    QCOMPARE(table->childCount(), widget->colCount() * widget->rowCount());

    // The cells are the table's children, row by row.
    const int index = row * widget->colCount() + col;
    QAccessibleInterface *cell = table->child(index);
    QVERIFY(cell);
    QCOMPARE(cells->cellAt(row, col), cell);
    QCOMPARE(table->indexOfChild(cell), index);
    QCOMPARE(cell->parent(), table);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(nameOf(cell), name);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), col);
    QCOMPARE(cell->tableCellInterface()->rowIndex(), row);
    // The headers, as a screen reader asks for them: the cell's, and the table's descriptions.
    const auto headerNames = [](const QList<QAccessibleInterface *> &headers) {
        QStringList names;
        for (QAccessibleInterface *header : headers)
            names << nameOf(header);
        return names.join(u'|');
    };
    QCOMPARE(headerNames(cell->tableCellInterface()->rowHeaderCells()), rowHeader);
    QCOMPARE(headerNames(cell->tableCellInterface()->columnHeaderCells()), columnHeader);
    QCOMPARE(cells->rowDescription(row), rowHeader);
    QCOMPARE(cells->columnDescription(col), columnHeader);
    for (QAccessibleInterface *header : cell->tableCellInterface()->rowHeaderCells())
        QCOMPARE(header->role(), QAccessible::RowHeader);
    // Where the cell is on the screen, for a screen reader's pointer and magnifier.
    if (widget->isVisible())
        QCOMPARE(cell->rect(), QRect(widget->mapToGlobal(widget->cellRect(col, row).topLeft()),
                                     widget->cellRect(col, row).size()));
    QCOMPARE(cell->state().invisible, !widget->isVisible());
}

void TestWindowAccessibility::clickRenamesTheCell_data()
{
    QTest::addColumn<QByteArray>("grid");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("left: a medal") << "StrGridAward"_ba << Qt::LeftButton << 0 << 0
                                   << u"Chapter 1 Mission 1: Ambush at Mos Eisley, no medal"_s
                                   << u"Chapter 1 Mission 1: Ambush at Mos Eisley, bronze medal"_s;
    QTest::newRow("right: a medal less")
        << "StrGridAward"_ba << Qt::RightButton << 2 << 1
        << u"Chapter 2 Mission 3: Assault on Kyle II, silver medal"_s
        << u"Chapter 2 Mission 3: Assault on Kyle II, bronze medal"_s;
    QTest::newRow("passcode entered")
        << "StrGridCode"_ba << Qt::LeftButton << 0 << 2 << u"Passcode 15: KORVENDISH, not entered"_s
        << u"Passcode 15: KORVENDISH, entered"_s;
}

void TestWindowAccessibility::clickRenamesTheCell()
{
    QFETCH(QByteArray, grid);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QString, after);

    auto *widget = qobject_cast<toolkit::StringGrid *>(widgetNamed(grid.constData()));
    if (!widget->isVisible())
        m_fixture->bitBtnCreditsClick();
    QVERIFY(widget->isVisible());
    QAccessibleTableInterface *cells = ifaceOf(widget)->tableInterface();
    QVERIFY(cells);
    QAccessibleInterface *cell = cells->cellAt(row, col);
    QCOMPARE(nameOf(cell), before);
    QVERIFY(!cell->state().focused);

    QTest::mouseClick(widget, button, {}, widget->cellRect(col, row).center());
    // The cell that took the focus is a new one to a screen reader (it would not hear the old
    // one change): ask for it again.
    cell = cells->cellAt(row, col);
    QCOMPARE(nameOf(cell), after);
    // A left click makes the cell the current one, which has the focus; a right click leaves
    // the focus where it was.
    QAccessibleInterface *table = ifaceOf(widget);
    QCOMPARE(bool(cell->state().focused), button == Qt::LeftButton);
    QCOMPARE(table->focusChild(), table->tableInterface()->cellAt(widget->row(), widget->col()));
}

void TestWindowAccessibility::pictureIsACheckBoxThatFollowsItsClicks_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("has");

    QTest::newRow("lasers, had") << "ImgBLaserA"_ba << true;
    QTest::newRow("falcon, not had") << "ImgBFalcon"_ba << false;
    QTest::newRow("gold insignia, had") << "ImgIGold"_ba << true;
    QTest::newRow("bronze insignia, not had") << "ImgIBronze"_ba << false;
}

void TestWindowAccessibility::pictureIsACheckBoxThatFollowsItsClicks()
{
    QFETCH(QByteArray, picture);
    QFETCH(bool, has);

    QWidget *image = widgetNamed(picture.constData());
    QAccessibleInterface *box = ifaceOf(image);
    QCOMPARE(box->role(), QAccessible::CheckBox);
    QVERIFY(box->state().checkable);
    QCOMPARE(bool(box->state().checked), has);

    for (const bool now : {!has, has}) {
        QTest::mouseClick(image, Qt::LeftButton);
        QCOMPARE(bool(box->state().checked), now);
    }
}

void TestWindowAccessibility::labelsAreNamedByTheirText_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("stepper");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("after");

    QTest::newRow("rank") << "LblRank"_ba
                          << "SpdBtnRankR"_ba << QString() << u"Lieutenant"_s;
    QTest::newRow("mission") << "LblMission"_ba
                             << "SpdBtnMisnL"_ba << QString() << u"Imperial Construction Yards"_s;
    // The status line says the hint, without the space it is drawn with.
    QTest::newRow("status line") << "LblHint"_ba << QByteArray() << u" Exit to the desktop"_s
                                 << u"Exit to the desktop"_s;
}

void TestWindowAccessibility::labelsAreNamedByTheirText()
{
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, stepper);
    QFETCH(QString, hint);
    QFETCH(QString, after);

    QWidget *widget = widgetNamed(label.constData());
    QAccessibleInterface *iface = ifaceOf(widget);
    QCOMPARE(iface->role(), label == "LblHint" ? QAccessible::StatusBar : QAccessible::StaticText);
    QCOMPARE(nameOf(iface), static_cast<toolkit::Label *>(widget)->caption().trimmed());

    if (!stepper.isEmpty())
        QTest::mouseClick(widgetNamed(stepper.constData()), Qt::LeftButton);
    else
        m_fixture->app.setHint(hint);
    QCOMPARE(nameOf(iface), after);
}

// What a screen reader's "press" or "toggle" does: the click of the control.
void TestWindowAccessibility::actionsDoWhatAClickDoes_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("action");

    QTest::newRow("higher rank") << "SpdBtnRankR"_ba << QAccessibleActionInterface::pressAction();
    QTest::newRow("falcon") << "ImgBFalcon"_ba << QAccessibleActionInterface::toggleAction();
    QTest::newRow("fan site") << "ShpWeb"_ba << QAccessibleActionInterface::pressAction();
}

void TestWindowAccessibility::actionsDoWhatAClickDoes()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, action);

    WindowProbe &w = *m_fixture->w;
    QAccessibleActionInterface *actions =
        ifaceOf(widgetNamed(control.constData()))->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(action));
    actions->doAction(action);
    if (control == "SpdBtnRankR")
        QCOMPARE(w.LblRank->caption(), u"Lieutenant"_s);
    else if (control == "ImgBFalcon")
        QCOMPARE(toolkit::tag(w.ImgBFalcon), 1);
    else
        QCOMPARE(m_fixture->opened, QStringList{u"http://www.halvorn-secrets.example/"_s});
    QCOMPARE(m_fixture->errors, QStringList());
}

// A cell's "press" is what Space on it does: a medal more, a passcode toggled; the cell becomes
// the current one and the focus stays where it was.
void TestWindowAccessibility::cellActionPressesTheCell_data()
{
    QTest::addColumn<QByteArray>("grid");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");

    QTest::newRow("silver to gold") << "StrGridAward"_ba << 2 << 1 << u"3"_s;
    QTest::newRow("gold to none") << "StrGridAward"_ba << 4 << 3 << u"0"_s;
    QTest::newRow("passcode entered") << "StrGridCode"_ba << 6 << 4 << u"1"_s;
    QTest::newRow("passcode taken back") << "StrGridCode"_ba << 4 << 1 << u"0"_s;
}

void TestWindowAccessibility::cellActionPressesTheCell()
{
    QFETCH(QByteArray, grid);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, after);

    auto *widget = qobject_cast<toolkit::StringGrid *>(widgetNamed(grid.constData()));
    if (!widget->isVisible())
        m_fixture->bitBtnCreditsClick();
    m_fixture->w->BitBtnOpen->setFocus();
    QAccessibleInterface *cell = ifaceOf(widget)->tableInterface()->cellAt(row, col);
    QAccessibleActionInterface *actions = cell->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(widget->cell(col, row), after);
    QCOMPARE(widget->col(), col);
    QCOMPARE(widget->row(), row);
    QCOMPARE(m_fixture->w->focusWidget(), m_fixture->w->BitBtnOpen);
    QCOMPARE(m_fixture->errors, QStringList());
}

// The arrows say which value they step, and follow it.
void TestWindowAccessibility::arrowsDescribeTheValueTheyStep_data()
{
    QTest::addColumn<QByteArray>("arrow");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("higher rank") << "SpdBtnRankR"_ba << u"Rank: Officer"_s << u"Rank: Lieutenant"_s;
    QTest::newRow("lower rank") << "SpdBtnRankL"_ba << u"Rank: Officer"_s << u"Rank: Ensign"_s;
    QTest::newRow("lower mission") << "SpdBtnMisnL"_ba << u"Highest mission: Assault on Kyle II"_s
                                   << u"Highest mission: Imperial Construction Yards"_s;
}

void TestWindowAccessibility::arrowsDescribeTheValueTheyStep()
{
    QFETCH(QByteArray, arrow);
    QFETCH(QString, before);
    QFETCH(QString, after);

    QWidget *button = widgetNamed(arrow.constData());
    QAccessibleInterface *iface = ifaceOf(button);
    QCOMPARE(iface->text(QAccessible::Description), before);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(iface->text(QAccessible::Description), after);
    // The name stays what the arrow does.
    QVERIFY(!iface->text(QAccessible::Name).contains(after));
}

QTEST_MAIN(TestWindowAccessibility)
#include "tst_window_accessibility.moc"
