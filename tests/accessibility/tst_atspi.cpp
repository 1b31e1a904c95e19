// The real editor as a screen reader hears it: on an X server of the test's own, with a private
// session bus and the accessibility bus on it, its tree and events read through AT-SPI by
// atspi_probe.py, driven by real clicks (xdotool).

#include "AccessibilitySession.h"
#include "profile/PlayerProfile.h"
#include "profile/ProfileLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/prctl.h>

using namespace Qt::StringLiterals;
using namespace e2e;

namespace {

const QString kProbe = QStringLiteral(VELTRIX_ATSPI_PROBE);

// What main() set up, for the tests and the processes they start.
QProcessEnvironment desktop;

// Kestrel, rank 3 (Officer), highest mission 7 (Assault on Kyle II); a bronze medal in mission
// 1.2 and a silver one in 2.3; the lasers and the gold insignia.
QByteArray profileBytes()
{
    veltrix::PlayerProfile p;
    p.Rank = 3;
    p.HighestMission = 7;
    p.Medals[veltrix::medalIndexOfCell(1, 0)] = 1;
    p.Medals[veltrix::medalIndexOfCell(2, 1)] = 2;
    p.ItemFlags[0] = 1;
    p.ItemFlags[12] = 1;
    QByteArray bytes(int(veltrix::layout::kMinimumSize), '\0');
    veltrix::encodeProfile(p, std::span<std::uint8_t, veltrix::layout::kMinimumSize>(
                                  reinterpret_cast<std::uint8_t *>(bytes.data()), bytes.size()));
    // The name is the game's to write: its length, then its characters.
    const QByteArray name = "Kestrel";
    bytes[3] = char(name.size());
    bytes.replace(4, name.size(), name);
    return bytes;
}

QStringList states(const QJsonObject &node)
{
    QStringList list;
    for (const QJsonValue &state : node.value(u"states"_s).toArray())
        list << state.toString();
    return list;
}

QList<QJsonObject> childrenOf(const QJsonObject &node)
{
    QList<QJsonObject> list;
    for (const QJsonValue &child : node.value(u"children"_s).toArray())
        list << child.toObject();
    return list;
}

QPoint centre(const QJsonObject &node)
{
    const QJsonArray box = node.value(u"extents"_s).toArray();
    return {box.at(0).toInt() + box.at(2).toInt() / 2, box.at(1).toInt() + box.at(3).toInt() / 2};
}

QString describe(const QJsonObject &node)
{
    return u"%1 \"%2\" [%3]"_s.arg(node.value(u"role"_s).toString(),
                                   node.value(u"name"_s).toString(), states(node).join(u' '));
}

} // namespace

class TestAtspi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void controlsHaveNamesRolesAndStates_data();
    void controlsHaveNamesRolesAndStates();
    void decorationIsLeftOut();
    void awardGridIsATableOfNamedCells();
    void statusLineAnnouncesTheHint();
    void clickRenamesTheCell();
    void clickTogglesThePicture_data();
    void clickTogglesThePicture();
    void arrowAnnouncesTheNewRank();
    void gridsHaveHeaders();
    void cellActionPressesTheCell();

private:
    // One command to the probe, and its answer.
    QJsonValue ask(const QString &command, int timeoutMs = 10000);
    // The editor's panel as the probe reads it now.
    QJsonObject panel();
    // The panel's one child of that role and name; fails the test when there is not one.
    QJsonObject control(const QString &role, const QString &name);
    // Waits for an event of the type from an object of that role, with that name once it came;
    // fails the test when none came in time.
    void expectEvent(const QString &type, const QString &role, const QString &name,
                     int detail1 = -1);
    void click(const QJsonObject &node);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_editor;
    std::unique_ptr<QProcess> m_probe;
    QJsonArray m_seen; // events seen and not yet looked for
};

void TestAtspi::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString profile = m_dir.filePath(u"Player_01.sav"_s);
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(profileBytes()), qint64(veltrix::layout::kMinimumSize));
    file.close();
    QVERIFY(QDir().mkpath(m_dir.filePath(u"home"_s)));

    QProcessEnvironment env = desktop;
    env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // A screen reader would switch it on through the bus; none runs here.
    env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    m_editor = process(env);
    m_editor->setProcessChannelMode(QProcess::MergedChannels);
    m_editor->start(QStringLiteral(VELTRIX_EDITOR), {profile});
    QVERIFY2(m_editor->waitForStarted(10000), qPrintable(m_editor->errorString()));

    m_probe = process(desktop);
    m_probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_probe->start(systemPython(), {kProbe});
    QVERIFY2(m_probe->waitForStarted(10000), qPrintable(m_probe->errorString()));
    QCOMPARE(
        ask(u"app %1 20000"_s.arg(m_editor->processId()), 25000).toObject().value(u"ok"_s).toBool(),
        true);

    // The editor panel shows once the title has opened.
    QElapsedTimer waited;
    waited.start();
    while (!states(panel()).contains(u"showing"_s) && waited.elapsed() < 20000)
        QTest::qWait(100);
    QVERIFY2(states(panel()).contains(u"showing"_s), "the editor panel never showed");
    // Away from every control.
    QVERIFY(xdotool({u"mousemove"_s, u"2"_s, u"2"_s}).ok);
}

void TestAtspi::cleanupTestCase()
{
    if (m_probe) {
        m_probe->closeWriteChannel();
        if (!m_probe->waitForFinished(3000))
            stop(*m_probe);
    }
    if (m_editor) {
        if (QTest::currentTestFailed())
            qInfo("The editor's output:\n%s", m_editor->readAll().constData());
        stop(*m_editor);
    }
}

QJsonValue TestAtspi::ask(const QString &command, int timeoutMs)
{
    m_probe->write(command.toUtf8() + '\n');
    QElapsedTimer waited;
    waited.start();
    while (!m_probe->canReadLine() && waited.elapsed() < timeoutMs &&
           m_probe->state() == QProcess::Running)
        m_probe->waitForReadyRead(100);
    if (!m_probe->canReadLine()) {
        qWarning("The probe gave no answer to \"%s\"", qPrintable(command));
        return {};
    }
    const QJsonDocument answer = QJsonDocument::fromJson(m_probe->readLine());
    if (answer.isObject() && answer.object().contains(u"error"_s))
        qWarning("The probe: %s", qPrintable(answer.object().value(u"error"_s).toString()));
    return answer.isArray() ? QJsonValue(answer.array()) : QJsonValue(answer.object());
}

QJsonObject TestAtspi::panel()
{
    const QJsonObject app = ask(u"tree"_s).toObject();
    const QList<QJsonObject> windows = childrenOf(app);
    if (windows.size() != 1)
        return {};
    // The window's child with the controls (decorationIsLeftOut checks it is the only one).
    QJsonObject panel;
    for (const QJsonObject &child : childrenOf(windows.first())) {
        if (childrenOf(child).size() > childrenOf(panel).size())
            panel = child;
    }
    return panel;
}

QJsonObject TestAtspi::control(const QString &role, const QString &name)
{
    QList<QJsonObject> found;
    QStringList all;
    for (const QJsonObject &child : childrenOf(panel())) {
        if (child.value(u"role"_s) == role && child.value(u"name"_s) == name)
            found << child;
        all << describe(child);
    }
    if (found.size() != 1)
        QTest::qFail(
            qPrintable(
                u"%1 %2 \"%3\" among: %4"_s.arg(found.size()).arg(role, name, all.join(u", "_s))),
            __FILE__, __LINE__);
    return found.value(0);
}

void TestAtspi::expectEvent(const QString &type, const QString &role, const QString &name,
                            int detail1)
{
    QElapsedTimer waited;
    waited.start();
    do {
        for (const QJsonValue &seen : ask(u"wait %1 1000"_s.arg(type)).toArray())
            m_seen.append(seen);
        for (qsizetype i = 0; i < m_seen.size(); ++i) {
            const QJsonObject e = m_seen.at(i).toObject();
            if (e.value(u"type"_s) == type && e.value(u"role"_s) == role &&
                e.value(u"name"_s) == name && (detail1 < 0 || e.value(u"detail1"_s) == detail1)) {
                m_seen.removeAt(i);
                return;
            }
        }
    } while (waited.elapsed() < 10000);
    QTest::qFail(qPrintable(u"no %1 from %2 \"%3\"; heard: %4"_s.arg(
                     type, role, name,
                     QString::fromUtf8(QJsonDocument(m_seen).toJson(QJsonDocument::Compact)))),
                 __FILE__, __LINE__);
}

void TestAtspi::click(const QJsonObject &node)
{
    const QPoint at = centre(node);
    QVERIFY(xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s,
                     u"1"_s})
                .ok);
}

void TestAtspi::controlsHaveNamesRolesAndStates_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("has");
    QTest::addColumn<QStringList>("hasNot");

    const QString button = u"push button"_s;
    const QStringList enabled = {u"enabled"_s, u"showing"_s};
    const QStringList pushable = {u"enabled"_s, u"focusable"_s, u"showing"_s};
    QTest::newRow("open") << button << u"Open"_s << pushable << QStringList();
    QTest::newRow("save") << button << u"Save"_s << pushable << QStringList();
    QTest::newRow("save as") << button << u"Save As"_s << pushable << QStringList();
    QTest::newRow("codes") << button << u"Codes"_s << pushable << QStringList();
    QTest::newRow("quit") << button << u"Quit"_s << pushable << QStringList();
    // One profile: no other pilot either way.
    QTest::newRow("previous pilot")
        << button << u"Previous pilot"_s << QStringList{u"showing"_s} << QStringList{u"enabled"_s};
    QTest::newRow("next pilot") << button << u"Next pilot"_s << QStringList{u"showing"_s}
                                << QStringList{u"enabled"_s};
    QTest::newRow("lower rank") << button << u"Lower rank"_s << enabled << QStringList();
    QTest::newRow("higher rank") << button << u"Higher rank"_s << enabled << QStringList();
    QTest::newRow("lower mission")
        << button << u"Lower highest mission"_s << enabled << QStringList();
    QTest::newRow("higher mission")
        << button << u"Higher highest mission"_s << enabled << QStringList();
    QTest::newRow("pilot") << u"label"_s << u"Kestrel"_s << enabled << QStringList();
    QTest::newRow("rank") << u"label"_s << u"Officer"_s << enabled << QStringList();
    QTest::newRow("mission") << u"label"_s << u"Assault on Kyle II"_s << enabled << QStringList();
    QTest::newRow("lasers, had") << u"check box"_s << u"Advanced Lasers"_s
                                 << QStringList{u"checked"_s, u"enabled"_s} << QStringList();
    QTest::newRow("falcon, not had")
        << u"check box"_s << u"Millennium Falcon"_s << enabled << QStringList{u"checked"_s};
    QTest::newRow("gold insignia, had")
        << u"check box"_s << u"Gold Plated Insignia - Secret Mission 3"_s
        << QStringList{u"checked"_s} << QStringList();
    QTest::newRow("medals") << u"table"_s << u"Medals"_s << enabled << QStringList();
    // Shown after CODES only.
    QTest::newRow("passcodes") << u"table"_s << u"Passcodes"_s << QStringList()
                               << QStringList{u"showing"_s};
}

void TestAtspi::controlsHaveNamesRolesAndStates()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QStringList, has);
    QFETCH(QStringList, hasNot);

    const QJsonObject node = control(role, name);
    if (QTest::currentTestFailed())
        return;
    const QStringList now = states(node);
    for (const QString &state : has)
        QVERIFY2(now.contains(state), qPrintable(describe(node)));
    for (const QString &state : hasNot)
        QVERIFY2(!now.contains(state), qPrintable(describe(node)));
}

// Every child of the panel is something to hear or use, named (the status line only once the
// pointer is over a control); no bevel, rectangle or hidden picture is offered.
void TestAtspi::decorationIsLeftOut()
{
    const QList<QJsonObject> windows = childrenOf(ask(u"tree"_s).toObject());
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().value(u"role"_s).toString(), u"frame"_s);
    QCOMPARE(windows.first().value(u"name"_s).toString(), u"Veltrix 2.0"_s);
    QCOMPARE(childrenOf(windows.first()).size(), 1);
    const QList<QJsonObject> offered = childrenOf(panel());
    // 5 push buttons, 6 arrows, 13 pictures, 2 grids, 3 labels, the status line, the corner
    // picture and the fan site's link.
    QCOMPARE(offered.size(), 32);
    int statusLines = 0;
    for (const QJsonObject &child : offered) {
        const QString role = child.value(u"role"_s).toString();
        statusLines += role == u"status bar"_s;
        QVERIFY2(role != u"filler"_s && role != u"panel"_s, qPrintable(describe(child)));
        if (role != u"status bar"_s)
            QVERIFY2(!child.value(u"name"_s).toString().isEmpty(), qPrintable(describe(child)));
    }
    QCOMPARE(statusLines, 1);
}

void TestAtspi::awardGridIsATableOfNamedCells()
{
    // Each cell says what the status line says of it, row by row.
    const QStringList missions = {
        u"Ambush at Mos Eisley"_s,
        u"Rendezvous on Barkhesh"_s,
        u"The Search for the Nonnah"_s,
        u"Defection at Corellia"_s,
        u"Liberation of Gerard V"_s,
        u"The Jade Moon"_s,
        u"Imperial Construction Yards"_s,
        u"Assault on Kyle II"_s,
        u"Rescue on Kessel"_s,
        u"Prisons of Kessel"_s,
        u"Battle above Taloraan"_s,
        u"Escape from Fest"_s,
        u"Blockade on Chandrila"_s,
        u"Raid on Sullust"_s,
        u"Moff Seerdon's Revenge"_s,
        u"The Battle of Calamari"_s,
        u"Beggar's Canyon"_s,
        u"The Death Star Trench Run"_s,
        u"Battle of Hoth"_s,
        u"There is Nothing Here..."_s,
    };
    const QJsonObject table = control(u"table"_s, u"Medals"_s);
    QCOMPARE(table.value(u"rows"_s).toInt(), 4);
    QCOMPARE(table.value(u"cols"_s).toInt(), 5);
    QStringList expected;
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 5; ++col) {
            const QString medal = row == 1 && col == 2   ? u"bronze"_s
                                  : row == 2 && col == 3 ? u"silver"_s
                                                         : u"no"_s;
            expected << u"Chapter %1 Mission %2: %3, %4 medal"_s.arg(row).arg(col).arg(
                missions.at((row - 1) * 5 + col - 1), medal);
        }
    QStringList names;
    for (const QJsonObject &cell : childrenOf(table)) {
        QCOMPARE(cell.value(u"role"_s).toString(), u"table cell"_s);
        names << cell.value(u"name"_s).toString();
    }
    QCOMPARE(names, expected);
}

void TestAtspi::statusLineAnnouncesTheHint()
{
    const QJsonObject quit = control(u"push button"_s, u"Quit"_s);
    const QPoint at = centre(quit);
    QVERIFY(xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())}).ok);
    STEP(expectEvent(u"object:property-change:accessible-name"_s, u"status bar"_s,
                     u"Exit to the desktop"_s));
    STEP(control(u"status bar"_s, u"Exit to the desktop"_s));
}

// A click gives mission 1.1 a bronze medal: the cell says so, and tells a screen reader as the
// focus reaching the cell, the change of a cell that Orca speaks.
void TestAtspi::clickRenamesTheCell()
{
    const QString before = u"Chapter 1 Mission 1: Ambush at Mos Eisley, no medal"_s;
    const QString after = u"Chapter 1 Mission 1: Ambush at Mos Eisley, bronze medal"_s;
    const QJsonObject cell = childrenOf(control(u"table"_s, u"Medals"_s)).value(0);
    QCOMPARE(cell.value(u"name"_s).toString(), before);
    STEP(click(cell));
    STEP(expectEvent(u"object:state-changed:focused"_s, u"table cell"_s, after, 1));
    const QJsonObject now = childrenOf(control(u"table"_s, u"Medals"_s)).value(0);
    QCOMPARE(now.value(u"name"_s).toString(), after);
    // The clicked cell has the focus now.
    QVERIFY2(states(now).contains(u"focused"_s), qPrintable(describe(now)));
}

void TestAtspi::clickTogglesThePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("had");

    QTest::newRow("lasers, had") << u"Advanced Lasers"_s << true;
    QTest::newRow("falcon, not had") << u"Millennium Falcon"_s << false;
}

void TestAtspi::clickTogglesThePicture()
{
    QFETCH(QString, name);
    QFETCH(bool, had);

    const QJsonObject box = control(u"check box"_s, name);
    QCOMPARE(states(box).contains(u"checked"_s), had);
    STEP(click(box));
    STEP(expectEvent(u"object:state-changed:checked"_s, u"check box"_s, name, had ? 0 : 1));
    const QJsonObject now = control(u"check box"_s, name);
    QCOMPARE(states(now).contains(u"checked"_s), !had);
}

void TestAtspi::arrowAnnouncesTheNewRank()
{
    STEP(click(control(u"push button"_s, u"Higher rank"_s)));
    STEP(expectEvent(u"object:property-change:accessible-name"_s, u"label"_s, u"Lieutenant"_s));
    STEP(control(u"label"_s, u"Lieutenant"_s));
}

// The chapters and missions head the award grid's rows and columns.
void TestAtspi::gridsHaveHeaders()
{
    const QJsonObject table = control(u"table"_s, u"Medals"_s);
    const auto names = [&](const char *key) {
        QStringList list;
        for (const QJsonValue &v : table.value(QLatin1StringView(key)).toArray())
            list << v.toString();
        return list;
    };
    QCOMPARE(names("rowHeaders"),
             (QStringList{u"Chapter 1"_s, u"Chapter 2"_s, u"Chapter 3"_s, u"Chapter 4"_s}));
    QCOMPARE(names("colHeaders"), (QStringList{u"Mission 1"_s, u"Mission 2"_s, u"Mission 3"_s,
                                               u"Mission 4"_s, u"Mission 5"_s}));
}

// A cell's own action, as a screen reader offers it: it presses the cell as Space does.
void TestAtspi::cellActionPressesTheCell()
{
    const QString before = u"Chapter 2 Mission 3: Assault on Kyle II, silver medal"_s;
    const QJsonObject cell = childrenOf(control(u"table"_s, u"Medals"_s)).value(7);
    QCOMPARE(cell.value(u"name"_s).toString(), before);
    QCOMPARE(cell.value(u"actions"_s).toArray().size(), 1);
    const QString action = cell.value(u"actions"_s).toArray().at(0).toString();
    QCOMPARE(ask(u"act %1 %2"_s.arg(before, action)).toObject().value(u"ok"_s).toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(
        childrenOf(control(u"table"_s, u"Medals"_s)).value(7).value(u"name"_s).toString(),
        u"Chapter 2 Mission 3: Assault on Kyle II, gold medal"_s, 10000);
}

int main(int argc, char *argv[])
{
    QStringList missing;
    // The probe says itself whether Python can read AT-SPI.
    QProcess check;
    check.start(systemPython(), {kProbe, u"--check"_s});
    if (!check.waitForFinished(30000) || check.exitStatus() != QProcess::NormalExit ||
        check.exitCode() != 0)
        missing << u"AT-SPI for Python (python3-pyatspi)"_s;
    AccessibilitySession session;
    if (const int failed = session.start(missing))
        return failed;
    desktop = session.environment();
    // The test program itself needs no X server, only xdotool does.
    QCoreApplication app(argc, argv);
    TestAtspi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atspi.moc"
