// The bash completion of veltrix-cli as a user meets it: typed into an interactive bash in a
// terminal (tmux), with bash-completion loaded, completed by readline with Tab, and read back
// from the screen. Only there does "=" break words, as COMP_WORDBREAKS says.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kBashCompletion = u"/usr/share/bash-completion/bash_completion"_s;
const QString kPrompt = u"ready$ "_s;

} // namespace

class TestCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void tabCompletesTheLine_data();
    void tabCompletesTheLine();

private:
    QString tmux(const QStringList &args);
    // The last line of the terminal that holds something.
    QString lastLine();

    QTemporaryDir m_dir;
    QString m_tmux;
};

QString TestCompletion::tmux(const QStringList &args)
{
    QProcess p;
    p.start(m_tmux, QStringList{u"-S"_s, m_dir.filePath(u"tmux"_s)} + args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString TestCompletion::lastLine()
{
    QStringList lines = tmux({u"capture-pane"_s, u"-p"_s, u"-t"_s, u"veltrix"_s}).split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.value(lines.size() - 1);
}

void TestCompletion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tmux = QStandardPaths::findExecutable(u"tmux"_s);
    if (m_tmux.isEmpty())
        QSKIP("tmux is not installed (tools/setup.sh installs it)");
    if (!QFile::exists(kBashCompletion))
        QSKIP("bash-completion is not installed (tools/setup.sh installs it)");

    // A bash of its own: no profile, no user's rc, the completion of this checkout.
    QFile rc(m_dir.filePath(u"bashrc"_s));
    QVERIFY(rc.open(QIODevice::WriteOnly));
    rc.write(u"source %1\nsource %2\nPS1='%3'\n"_s
                 .arg(kBashCompletion, QStringLiteral(VELTRIX_COMPLETION), kPrompt)
                 .toUtf8());
    rc.close();
    const QString shell = u"env -i HOME=%1 TERM=xterm PATH=/usr/bin:/bin LANG=C.UTF-8 "
                          u"bash --noprofile --rcfile %2 -i"_s.arg(m_dir.path(), rc.fileName());
    tmux({u"-f"_s, u"/dev/null"_s, u"new-session"_s, u"-d"_s, u"-s"_s, u"veltrix"_s, u"-x"_s,
          u"200"_s, u"-y"_s, u"40"_s, shell});
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(), kPrompt.trimmed(), 30000);
}

void TestCompletion::cleanupTestCase()
{
    if (!m_tmux.isEmpty())
        tmux({u"kill-server"_s});
}

// Each line is typed at a fresh prompt: what the last one left is thrown away.
void TestCompletion::init()
{
    tmux({u"send-keys"_s, u"-t"_s, u"veltrix"_s, u"C-c"_s});
    tmux({u"clear-history"_s, u"-t"_s, u"veltrix"_s});
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(), kPrompt.trimmed(), 30000);
}

void TestCompletion::tabCompletesTheLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("line");
    // Values after "=": only what follows the "=" is completed.
    QTest::newRow("one medal") << u"veltrix-cli set P --medal 2.3=s"_s << 1
                               << u"veltrix-cli set P --medal 2.3=silver "_s;
    QTest::newRow("an item's value, two to choose from")
        << u"veltrix-cli set P --item falcon=o"_s << 1 << u"veltrix-cli set P --item falcon=o"_s;
    QTest::newRow("an item's value") << u"veltrix-cli set P --item falcon=of"_s << 1
                                     << u"veltrix-cli set P --item falcon=off "_s;
    QTest::newRow("a passcode, listed")
        << u"veltrix-cli set P --passcode 23="_s << 2 << u"veltrix-cli set P --passcode 23=o"_s;
    // Words without "=" as before.
    QTest::newRow("an item's key")
        << u"veltrix-cli set P --item falc"_s << 1 << u"veltrix-cli set P --item falcon="_s;
    QTest::newRow("all medals") << u"veltrix-cli set P --all-medals g"_s << 1
                                << u"veltrix-cli set P --all-medals gold "_s;
    // Rank names, blanks and all.
    QTest::newRow("a rank") << u"veltrix-cli set P --rank Fli"_s << 1
                            << u"veltrix-cli set P --rank Flight\\ Leader "_s;
    QTest::newRow("a rank typed up to its blank") << u"veltrix-cli set P --rank Squad\\ "_s << 1
                                                  << u"veltrix-cli set P --rank Squad\\ Leader "_s;
    // help is a command, and takes one.
    QTest::newRow("help") << u"veltrix-cli hel"_s << 1 << u"veltrix-cli help "_s;
    QTest::newRow("help's command")
        << u"veltrix-cli help rest"_s << 1 << u"veltrix-cli help restore "_s;
    QTest::newRow("restore's option")
        << u"veltrix-cli restore --f"_s << 1 << u"veltrix-cli restore --force "_s;
}

void TestCompletion::tabCompletesTheLine()
{
    QFETCH(QString, typed);
    QFETCH(int, tabs);
    QFETCH(QString, line);
    tmux({u"send-keys"_s, u"-t"_s, u"veltrix"_s, u"-l"_s, typed});
    for (int i = 0; i < tabs; ++i)
        tmux({u"send-keys"_s, u"-t"_s, u"veltrix"_s, u"Tab"_s});
    // A mark typed after the Tabs shows readline is done with them.
    tmux({u"send-keys"_s, u"-t"_s, u"veltrix"_s, u"-l"_s, u"#"_s});
    QTRY_VERIFY_WITH_TIMEOUT(lastLine().endsWith(u'#'), 30000);
    QCOMPARE(lastLine(), kPrompt + line + u'#');
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
