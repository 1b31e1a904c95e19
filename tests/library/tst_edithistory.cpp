// The history of the shown profile's edits, played as scripts: edits, undo and redo with what
// each step must change, and the game's writes coming under the edits.

#include "library/EditHistory.h"
#include "library/EditingSession.h"
#include "profile/ProfileFields.h"

#include <QStringList>
#include <QTest>

using namespace veltrix;
using namespace Qt::StringLiterals;

namespace {

PlayerProfile loaded()
{
    PlayerProfile p;
    p.Rank = 4;
    p.HighestMission = 7;
    p.Medals[medalIndexOfMission(3)] = 1;
    p.ItemFlags[0] = 1;
    return p;
}

// "rank", "mission", "medal3", "code4", "item0".
Field fieldOf(const QString &word)
{
    const auto number = [&](qsizetype from) { return std::uint8_t(word.mid(from).toUInt()); };
    if (word == u"rank"_s)
        return {FieldKind::Rank, 0};
    if (word == u"mission"_s)
        return {FieldKind::HighestMission, 0};
    if (word.startsWith(u"medal"_s))
        return {FieldKind::Medal, number(5)};
    if (word.startsWith(u"code"_s))
        return {FieldKind::Passcode, number(4)};
    if (word.startsWith(u"item"_s))
        return {FieldKind::Item, number(4)};
    qFatal("no field %s in the script", qPrintable(word));
}

QString describe(const std::optional<EditHistory::Change> &change)
{
    if (!change)
        return u"-"_s;
    QStringList parts;
    for (const Field field : change->fields) {
        const QString name = field.kind == FieldKind::Rank             ? u"rank"_s
                             : field.kind == FieldKind::HighestMission ? u"mission"_s
                             : field.kind == FieldKind::Medal          ? u"medal"_s
                             : field.kind == FieldKind::Passcode       ? u"code"_s
                                                                       : u"item"_s;
        const bool single =
            field.kind == FieldKind::Rank || field.kind == FieldKind::HighestMission;
        parts << u"%1%2 %3>%4"_s.arg(name, single ? QString() : QString::number(field.index))
                     .arg(fieldValue(change->before, field))
                     .arg(fieldValue(change->shown, field));
    }
    return parts.join(u", "_s);
}

} // namespace

class TestEditHistory : public QObject
{
    Q_OBJECT

private slots:
    void scripts_data();
    void scripts();
};

void TestEditHistory::scripts_data()
{
    // Each line of a script:
    //   FIELD VALUE         the user sets it (rank 5, medal3 2, code4 1, item0 0) and it is told
    //   unseen FIELD VALUE  the same, not told
    //   undo CHANGE         undo must change exactly this ("rank 5>4"), or nothing ("-")
    //   redo CHANGE
    //   game FIELD VALUE    the game writes it into the file, merged under the edits shown
    //   shows FIELD VALUE   what the window shows
    //   start, clear        a load, no profile
    QTest::addColumn<QStringList>("script");
    QTest::newRow("edits taken back and done again in order")
        << QStringList{u"rank 5"_s,          u"medal3 3"_s,       u"code4 1"_s, u"undo code4 1>0"_s,
                       u"undo medal3 3>1"_s, u"undo rank 5>4"_s,  u"undo -"_s,  u"redo rank 4>5"_s,
                       u"redo medal3 1>3"_s, u"redo code4 0>1"_s, u"redo -"_s,  u"shows rank 5"_s};
    QTest::newRow("a new edit after an undo drops what could be done again")
        << QStringList{u"rank 5"_s, u"rank 6"_s,         u"undo rank 6>5"_s, u"item0 0"_s,
                       u"redo -"_s, u"undo item0 0>1"_s, u"undo rank 5>4"_s, u"undo -"_s};
    QTest::newRow("an edit back to the value loaded is a step of its own") << QStringList{
        u"medal3 2"_s, u"medal3 1"_s, u"undo medal3 1>2"_s, u"undo medal3 2>1"_s, u"undo -"_s};
    QTest::newRow("an edit that changes nothing is no step") << QStringList{
        u"rank 4"_s, u"undo -"_s, u"rank 5"_s, u"rank 5"_s, u"undo rank 5>4"_s, u"undo -"_s};
    QTest::newRow("an edit not told is the last step, and ends what could be done again")
        << QStringList{u"rank 5"_s,        u"unseen medal3 0"_s, u"undo medal3 0>1"_s,
                       u"undo rank 5>4"_s, u"unseen item0 0"_s,  u"redo -"_s};
    QTest::newRow("a load begins a new history; without one nothing is taken back")
        << QStringList{u"rank 5"_s, u"start"_s,  u"undo -"_s, u"clear"_s,
                       u"rank 6"_s, u"undo -"_s, u"redo -"_s, u"shows rank 6"_s};
    QTest::newRow("the game's write under no edit is never taken back")
        << QStringList{u"rank 5"_s,         u"game mission 9"_s, u"game medal7 2"_s,
                       u"undo rank 5>4"_s,  u"undo -"_s,         u"shows mission 9"_s,
                       u"shows medal7 2"_s, u"redo rank 4>5"_s,  u"shows mission 9"_s};
    QTest::newRow("an edit taken back after the game wrote that field shows the game's value")
        << QStringList{u"medal3 3"_s,        u"game medal3 2"_s, u"shows medal3 3"_s,
                       u"undo medal3 3>2"_s, u"undo -"_s,        u"redo medal3 2>3"_s};
    QTest::newRow("the game wrote what the user had set: that step goes")
        << QStringList{u"rank 5"_s,          u"medal3 3"_s, u"game rank 5"_s,
                       u"undo medal3 3>1"_s, u"undo -"_s,   u"shows rank 5"_s};
    QTest::newRow("a value the user set between stays; the old one comes back nowhere")
        << QStringList{u"medal3 3"_s,        u"medal3 1"_s,        u"rank 5"_s,
                       u"game medal3 2"_s,   u"shows medal3 2"_s,  u"undo rank 5>4"_s,
                       u"undo medal3 2>3"_s, u"undo medal3 3>2"_s, u"undo -"_s};
    QTest::newRow("the game's write after an undo: what is done again has its values too")
        << QStringList{u"rank 5"_s,        u"medal3 3"_s,        u"undo medal3 3>1"_s,
                       u"undo rank 5>4"_s, u"game medal3 2"_s,   u"game rank 6"_s,
                       u"redo rank 6>5"_s, u"redo medal3 2>3"_s, u"undo medal3 3>2"_s};
}

void TestEditHistory::scripts()
{
    QFETCH(QStringList, script);
    EditHistory history;
    PlayerProfile file = loaded();
    PlayerProfile shown = file;
    history.start(shown);
    for (const QString &line : script) {
        const QStringList words = line.split(u' ');
        const QString &verb = words.first();
        const auto set = [&](PlayerProfile &p, qsizetype at) {
            putFieldValue(p, fieldOf(words.at(at)), std::uint8_t(words.at(at + 1).toUInt()));
        };
        if (verb == u"undo"_s || verb == u"redo"_s) {
            const auto change = verb == u"undo"_s ? history.undo(shown) : history.redo(shown);
            QCOMPARE(describe(change), line.section(u' ', 1));
            if (change)
                shown = change->shown;
        } else if (verb == u"game"_s) {
            PlayerProfile written = file;
            set(written, 1);
            shown = EditingSession::keepingEdits(written, file, shown);
            history.rebase(file, written, shown);
            file = written;
        } else if (verb == u"shows"_s) {
            QCOMPARE(int(fieldValue(shown, fieldOf(words.at(1)))), words.at(2).toInt());
        } else if (verb == u"start"_s) {
            history.start(shown);
        } else if (verb == u"clear"_s) {
            history.clear();
        } else if (verb == u"unseen"_s) {
            set(shown, 1);
        } else {
            set(shown, 0);
            history.edited(shown);
        }
    }
}

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
