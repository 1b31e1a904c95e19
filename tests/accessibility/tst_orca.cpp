// The editor as a blind player hears it: Debian's Orca, its speech recorded (orca_heard.py),
// with the real editor on an X server of the test's own under a window manager, driven by the
// keyboard (xdotool). The focus is moved through AT-SPI (atspi_probe.py), as a screen reader's
// own navigation would; what counts is what Orca says after each key.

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
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace e2e;

namespace {

const QString kProbe = QStringLiteral(VELTRIX_ATSPI_PROBE);
const QString kOrca = QStringLiteral(VELTRIX_ORCA_HEARD);

QProcessEnvironment desktop;

// Kestrel, rank 3 (Officer), highest mission 7 (Assault on Kyle II), a bronze medal in chapter
// 1 mission 2, no passcode.
QByteArray profileBytes()
{
    veltrix::PlayerProfile p;
    p.Rank = 3;
    p.HighestMission = 7;
    p.Medals[veltrix::medalIndexOfCell(1, 0)] = 1;
    QByteArray bytes(int(veltrix::layout::kMinimumSize), '\0');
    veltrix::encodeProfile(p, std::span<std::uint8_t, veltrix::layout::kMinimumSize>(
                                  reinterpret_cast<std::uint8_t *>(bytes.data()), bytes.size()));
    const QByteArray name = "Kestrel";
    bytes[3] = char(name.size());
    bytes.replace(4, name.size(), name);
    return bytes;
}

} // namespace

class TestOrca : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void medalCellSaysItsMissionAndChanges_data();
    void medalCellSaysItsMissionAndChanges();
    void arrowsSayTheirValueAndItsChange_data();
    void arrowsSayTheirValueAndItsChange();
    void viewButtonAndStatusLineSayTheNewView();
    void passcodeCellSaysItsWordAndChanges();
    void extentsAreWhereTheWindowIs();

private:
    QJsonValue ask(const QString &command);
    // Orca's utterances since the last call, one string each (keys as "key NAME").
    QStringList heardSince();
    // Waits until Orca said each of `words` (in utterances that contain them) after the last
    // look; fails with all it said otherwise.
    void expectSaid(const QStringList &words);
    void focus(const QString &name, const QStringList &said);
    void press(const QString &key, const QStringList &said);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_orca;
    std::unique_ptr<QProcess> m_editor;
    std::unique_ptr<QProcess> m_probe;
    qint64 m_read = 0;   // how much of the recording has been looked at
    QStringList m_heard; // said since the last expectation was met
};

void TestOrca::initTestCase()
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
    env.insert(u"VELTRIX_HEARD"_s, m_dir.filePath(u"heard.jsonl"_s));

    // Orca first, as a blind player has it running before the game's editor.
    m_orca = process(env);
    m_orca->setProcessChannelMode(QProcess::MergedChannels);
    m_orca->start(systemPython(), {kOrca});
    QVERIFY2(m_orca->waitForStarted(10000), qPrintable(m_orca->errorString()));
    STEP(expectSaid({u"Screen reader on"_s}));

    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    m_editor = process(env);
    m_editor->setProcessChannelMode(QProcess::MergedChannels);
    m_editor->start(QStringLiteral(VELTRIX_EDITOR), {profile});
    QVERIFY2(m_editor->waitForStarted(10000), qPrintable(m_editor->errorString()));
    m_probe = process(desktop);
    m_probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_probe->start(systemPython(), {kProbe});
    QVERIFY2(m_probe->waitForStarted(10000), qPrintable(m_probe->errorString()));
    QCOMPARE(ask(u"app %1 20000"_s.arg(m_editor->processId())).toObject().value(u"ok"_s).toBool(),
             true);
    // The window is announced once it is there; the panel follows when the title has opened.
    STEP(expectSaid({u"Veltrix 2.0 frame"_s}));
    QElapsedTimer waited;
    waited.start();
    bool shown = false;
    while (!shown && waited.elapsed() < 20000) {
        const QJsonObject frame = ask(u"tree"_s)[u"children"_s][0].toObject();
        for (const QJsonValue &child : frame.value(u"children"_s).toArray())
            for (const QJsonValue &state : child[u"states"_s].toArray())
                shown = shown || state == u"showing"_s;
        if (!shown)
            QTest::qWait(100);
    }
    QVERIFY2(shown, "the editor panel never showed");
}

void TestOrca::cleanupTestCase()
{
    if (m_probe) {
        m_probe->closeWriteChannel();
        if (!m_probe->waitForFinished(3000))
            stop(*m_probe);
    }
    for (auto *p : {m_editor.get(), m_orca.get()}) {
        if (!p)
            continue;
        if (QTest::currentTestFailed())
            qInfo("%s said:\n%s", qPrintable(p->program()), p->readAll().constData());
        stop(*p);
    }
}

QJsonValue TestOrca::ask(const QString &command)
{
    m_probe->write(command.toUtf8() + '\n');
    QElapsedTimer waited;
    waited.start();
    while (!m_probe->canReadLine() && waited.elapsed() < 25000 &&
           m_probe->state() == QProcess::Running)
        m_probe->waitForReadyRead(100);
    if (!m_probe->canReadLine())
        return {};
    const QJsonDocument answer = QJsonDocument::fromJson(m_probe->readLine());
    return answer.isArray() ? QJsonValue(answer.array()) : QJsonValue(answer.object());
}

QStringList TestOrca::heardSince()
{
    QFile file(m_dir.filePath(u"heard.jsonl"_s));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_read))
        return {};
    QStringList said;
    while (!file.atEnd()) {
        const QByteArray text = file.readLine();
        if (!text.endsWith('\n')) // being written: the next look reads it whole
            break;
        m_read += text.size();
        const QJsonObject line = QJsonDocument::fromJson(text).object();
        said << (line.contains(u"key"_s) ? u"key "_s + line.value(u"key"_s).toString()
                                         : line.value(u"say"_s).toString());
    }
    return said;
}

void TestOrca::expectSaid(const QStringList &words)
{
    QElapsedTimer waited;
    waited.start();
    const auto allSaid = [&] {
        for (const QString &word : words) {
            if (!std::any_of(m_heard.cbegin(), m_heard.cend(),
                             [&](const QString &said) { return said.contains(word); }))
                return false;
        }
        return true;
    };
    do {
        m_heard += heardSince();
        if (allSaid()) {
            m_heard.clear();
            return;
        }
        QTest::qWait(50);
    } while (waited.elapsed() < 10000);
    QTest::qFail(qPrintable(u"Orca did not say \"%1\"; it said: \"%2\""_s.arg(
                     words.join(u"\", \""_s), m_heard.join(u"\" \""_s))),
                 __FILE__, __LINE__);
    m_heard.clear();
}

void TestOrca::focus(const QString &name, const QStringList &said)
{
    heardSince();
    m_heard.clear();
    QCOMPARE(ask(u"focus "_s + name).toObject().value(u"ok"_s).toBool(), true);
    STEP(expectSaid(said));
}

void TestOrca::press(const QString &key, const QStringList &said)
{
    heardSince();
    m_heard.clear();
    QVERIFY(xdotool({u"key"_s, key}).ok);
    STEP(expectSaid(said));
}

// A medal cell says the mission the status line names, and each change of its medal is heard.
void TestOrca::medalCellSaysItsMissionAndChanges_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("reached") << QString()
                             << QStringList{
                                    u"Chapter 1 Mission 1: Ambush at Mos Eisley, no medal"_s};
    QTest::newRow("space") << u"space"_s
                           << QStringList{
                                  u"Chapter 1 Mission 1: Ambush at Mos Eisley, bronze medal"_s};
    QTest::newRow("plus") << u"plus"_s
                          << QStringList{
                                 u"Chapter 1 Mission 1: Ambush at Mos Eisley, silver medal"_s};
    QTest::newRow("minus") << u"minus"_s
                           << QStringList{
                                  u"Chapter 1 Mission 1: Ambush at Mos Eisley, bronze medal"_s};
    // The next cell, under its column's header.
    QTest::newRow("right") << u"Right"_s
                           << QStringList{u"Mission 2 column header"_s,
                                          u"Chapter 1 Mission 2: Rendezvous on Barkhesh, bronze "
                                          u"medal"_s};
    QTest::newRow("space again")
        << u"space"_s
        << QStringList{u"Chapter 1 Mission 2: Rendezvous on Barkhesh, silver medal"_s};
}

void TestOrca::medalCellSaysItsMissionAndChanges()
{
    QFETCH(QString, key);
    QFETCH(QStringList, said);
    if (key.isEmpty())
        focus(u"Medals"_s, said);
    else
        press(key, said);
}

// The arrows say the value they step, and its new value after each step.
void TestOrca::arrowsSayTheirValueAndItsChange_data()
{
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stepped");

    QTest::newRow("rank") << u"Higher rank"_s << u"Rank: Officer"_s << u"Rank: Lieutenant"_s;
    QTest::newRow("mission") << u"Lower highest mission"_s
                             << u"Highest mission: Assault on Kyle II"_s
                             << u"Highest mission: Imperial Construction Yards"_s;
}

void TestOrca::arrowsSayTheirValueAndItsChange()
{
    QFETCH(QString, arrow);
    QFETCH(QString, value);
    QFETCH(QString, stepped);
    STEP(focus(arrow, {arrow + u" push button"_s, value}));
    STEP(press(u"space"_s, {stepped}));
}

// CODES shows the passcodes: the button's new name and hint are heard, and the status line,
// which follows the keyboard, says the hint too.
void TestOrca::viewButtonAndStatusLineSayTheNewView()
{
    STEP(focus(u"Codes"_s, {u"Codes push button"_s}));
    STEP(press(u"space"_s, {u"Awards"_s, u"View information about awards"_s}));
    const auto statusLine = [this] {
        const QJsonObject frame = ask(u"tree"_s)[u"children"_s][0].toObject();
        for (const QJsonValue &panel : frame.value(u"children"_s).toArray())
            for (const QJsonValue &child : panel[u"children"_s].toArray())
                if (child[u"role"_s] == u"status bar"_s)
                    return child[u"name"_s].toString();
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(statusLine(), u"View information about awards"_s, 5000);
}

// A passcode cell says its word and what it does, and each toggle is heard.
void TestOrca::passcodeCellSaysItsWordAndChanges()
{
    STEP(focus(u"Passcodes"_s, {u"Passcode 1: BRAMTEL, All regular missions, not entered"_s}));
    STEP(press(u"space"_s, {u"Passcode 1: BRAMTEL, All regular missions, entered"_s}));
    STEP(press(u"Right"_s, {u"Passcode 2: VOSKIN, Black Buick, not entered"_s}));
    STEP(press(u"space"_s, {u"Passcode 2: VOSKIN, Black Buick, entered"_s}));
}

// With the screen reader there from the start, the window manager moves the window's frame
// after the window was mapped: the frame's extents, and so every control's, must follow it, or
// Orca's "click" on an item of its flat review lands outside the window.
void TestOrca::extentsAreWhereTheWindowIs()
{
    const CommandResult found = xdotool(
        {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(m_editor->processId())});
    QVERIFY2(found.ok, qPrintable(found.output));
    const QRect window = windowGeometry(found.output.split(u'\n').last());
    const auto place = [](const QJsonValue &node) {
        const QJsonArray b = node[u"extents"_s].toArray();
        return QRect(b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), b.at(3).toInt());
    };
    const QJsonObject frame = ask(u"tree"_s)[u"children"_s][0].toObject();
    QCOMPARE(place(frame), window);
    for (const QJsonValue &child : frame[u"children"_s][0][u"children"_s].toArray()) {
        if (child[u"name"_s] == u"Quit"_s)
            QCOMPARE(place(child), kBitBtnQuit.translated(window.topLeft()));
    }
}

int main(int argc, char *argv[])
{
    QStringList missing;
    for (const QString &script : {kProbe, kOrca}) {
        QProcess check;
        check.start(systemPython(), {script, u"--check"_s});
        if (!check.waitForFinished(30000) || check.exitStatus() != QProcess::NormalExit ||
            check.exitCode() != 0)
            missing << (script == kOrca ? u"Orca (orca)"_s
                                        : u"AT-SPI for Python (python3-pyatspi)"_s);
    }
    AccessibilitySession session;
    if (const int failed = session.start(missing))
        return failed;
    desktop = session.environment();
    QCoreApplication app(argc, argv);
    TestOrca test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orca.moc"
