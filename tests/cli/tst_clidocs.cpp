// What veltrix-cli's documentation says against what the program says: the man page made from
// its help (rendered by man, as a reader sees it), and the document its help names, installed.

#include "LauncherHomes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Output
{
    int status = -1;
    QString out;
};

Output run(const QString &program, const QStringList &args,
           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// Words as a reader reads them: however lines are broken and spaces spread.
QString words(const QString &text)
{
    return text.simplified();
}

// The paragraph of the help under `heading` ("Exit status:"), without it; empty without one.
QString helpParagraph(const QString &help, const QString &heading)
{
    const qsizetype start = help.indexOf(u'\n' + heading + u'\n');
    if (start < 0)
        return {};
    const qsizetype body = start + heading.size() + 2;
    const qsizetype end = help.indexOf(u"\n\n"_s, body);
    return help.mid(body, end < 0 ? -1 : end - body);
}

// The section of a rendered man page under `heading` ("EXIT STATUS"): its lines up to the next
// heading, which starts in the first column.
QString manSection(const QString &page, const QString &heading)
{
    QStringList lines = page.split(u'\n');
    const qsizetype start = lines.indexOf(heading);
    if (start < 0)
        return {};
    QStringList section;
    for (qsizetype i = start + 1;
         i < lines.size() && !lines[i].contains(QRegularExpression(u"^\\S"_s)); ++i)
        section << lines[i];
    return section.join(u'\n');
}

// Who keeps each place, in the order `text` first names them; WINEPREFIX and ~/.wine are Wine's.
QStringList placesNamed(const QString &text)
{
    const QStringList names = {u"Wine"_s,    u"WINEPREFIX"_s,  u"~/.wine"_s,
                               u"Steam"_s,   u"Heroic"_s,      u"Lutris"_s,
                               u"Bottles"_s, u"PlayOnLinux"_s, u"CrossOver"_s};
    QList<std::pair<qsizetype, QString>> found;
    for (const QString &name : names) {
        if (const qsizetype at = text.indexOf(name); at >= 0)
            found.append({at, name.contains(u"wine"_s, Qt::CaseInsensitive) ? u"Wine"_s : name});
    }
    std::sort(found.begin(), found.end());
    QStringList order;
    for (const auto &[at, name] : found) {
        if (!order.contains(name))
            order << name;
    }
    return order;
}

// The README's section under `heading` ("### ..."), up to the next heading.
QString readmeSection(const QString &heading)
{
    QFile f(QStringLiteral(VELTRIX_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype start = text.indexOf(u'\n' + heading + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(u"\n#"_s, start + heading.size() + 2);
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

class TestCliDocs : public QObject
{
    Q_OBJECT

private slots:
    void manPageSaysWhatTheHelpSays_data();
    void manPageSaysWhatTheHelpSays();
    void manPageListsEveryCommandAlike();
    void helpNamesTheInstalledDocument();
    void searchOrderIsTheSameEverywhere();

private:
    QString renderedPage(const QString &page);
};

// The page as man shows it, without hyphenation or justification: the words are the help's.
QString TestCliDocs::renderedPage(const QString &page)
{
    const QString man = QStandardPaths::findExecutable(u"man"_s);
    if (man.isEmpty())
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MANWIDTH"_s, u"100"_s);
    const Output out = run(man, {u"--nh"_s, u"--nj"_s, u"-E"_s, u"ascii"_s, u"-l"_s, page}, env);
    return out.status == 0 ? out.out : QString();
}

void TestCliDocs::manPageSaysWhatTheHelpSays_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("paragraph");
    QTest::newRow("exit status") << u"EXIT STATUS"_s << u"Exit status:"_s;
    QTest::newRow("environment") << u"ENVIRONMENT"_s << u"Environment:"_s;
}

void TestCliDocs::manPageSaysWhatTheHelpSays()
{
    QFETCH(QString, section);
    QFETCH(QString, paragraph);
    if (QStandardPaths::findExecutable(u"man"_s).isEmpty())
        QSKIP("man is not installed (tools/setup.sh installs man-db)");
    const Output page{0, renderedPage(QStringLiteral(VELTRIX_CLI_MAN_PAGE))};
    QVERIFY(!page.out.isEmpty());
    const Output help = run(QStringLiteral(VELTRIX_CLI), {u"--help"_s});
    QCOMPARE(help.status, 0);

    const QString said = helpParagraph(help.out, paragraph);
    QVERIFY2(!said.isEmpty(), qPrintable(help.out));
    const QString written = manSection(page.out, section);
    QVERIFY2(!written.isEmpty(), qPrintable(page.out));
    QCOMPARE(words(written), words(said));
    // Said once: not again in the description.
    QCOMPARE(words(page.out).count(words(said).left(40)), 1);
}

// The DESCRIPTION lists what the help lists, each entry alike: its synopsis on a line of its
// own, what it does on the next.
void TestCliDocs::manPageListsEveryCommandAlike()
{
    if (QStandardPaths::findExecutable(u"man"_s).isEmpty())
        QSKIP("man is not installed (tools/setup.sh installs man-db)");
    const QStringList page =
        manSection(renderedPage(QStringLiteral(VELTRIX_CLI_MAN_PAGE)), u"DESCRIPTION"_s)
            .split(u'\n');
    const Output help = run(QStringLiteral(VELTRIX_CLI), {u"--help"_s});
    const QRegularExpression entry(u"^  (\\S+(?: \\S+)*)  +(.*)$"_s);
    int entries = 0;
    for (const QString &line : help.out.section(u"\n\n"_s, 1, 2).split(u'\n')) {
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch())
            continue;
        ++entries;
        const qsizetype at = page.indexOf(u"       "_s + m.captured(1));
        QVERIFY2(at >= 0 && at + 1 < page.size(), qPrintable(m.captured(1)));
        QCOMPARE(page[at + 1].trimmed(), m.captured(2));
    }
    QCOMPARE(entries, 9); // six commands, --help, --version, help COMMAND
}

void TestCliDocs::helpNamesTheInstalledDocument()
{
    const QString document = u"profile-json.md"_s;
    // From the build folder: the build folder's copy, laid out as installed.
    const Output built = run(QStringLiteral(VELTRIX_CLI), {u"show"_s, u"--help"_s});
    QCOMPARE(built.status, 0);
    const QString copy = QStringLiteral(VELTRIX_BUILD_DIR "/share/doc/veltrix/") + document;
    QVERIFY2(words(built.out).contains(copy), qPrintable(built.out));
    const QString sources = QStringLiteral(VELTRIX_SOURCE_DIR "/docs/") + document;

    // Installed: the installed copy, found from the program's folder.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const Output install =
        run(QStringLiteral(VELTRIX_CMAKE),
            {u"--install"_s, QStringLiteral(VELTRIX_BUILD_DIR), u"--prefix"_s, prefix.path()});
    QCOMPARE(install.status, 0);
    const QString installed = prefix.filePath(u"share/doc/veltrix/"_s + document);
    QVERIFY2(QFile::exists(installed), qPrintable(install.out));
    QFile a(installed), b(sources);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
    const Output help = run(prefix.filePath(u"bin/veltrix-cli"_s), {u"show"_s, u"--help"_s});
    QCOMPARE(help.status, 0);
    QVERIFY2(words(help.out).contains(u"described in "_s + installed + u" Exit"_s),
             qPrintable(help.out));
    // The man pages say the same: the installed page the installed copy, the build's the
    // build folder's one.
    if (QStandardPaths::findExecutable(u"man"_s).isEmpty())
        QSKIP("man is not installed (tools/setup.sh installs man-db)");
    const QString page = renderedPage(prefix.filePath(u"share/man/man1/veltrix-cli.1.gz"_s));
    QVERIFY2(words(page).contains(u"described in "_s + installed + u" Exit"_s), qPrintable(page));
    const QString ours = renderedPage(QStringLiteral(VELTRIX_CLI_MAN_PAGE));
    QVERIFY2(words(ours).contains(u"described in "_s + copy + u" Exit"_s), qPrintable(ours));
}

// The order in which the README's sections and locate's help name the places searched is
// the order in which locate looks at them in a home with all of them.
void TestCliDocs::searchOrderIsTheSameEverywhere()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_s);
    (void)launcherhomes::writeEveryLauncher(home, dir.filePath(u"disk"_s));
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.remove(u"WINEPREFIX"_s);
    QProcess locate;
    locate.setProcessEnvironment(env);
    locate.start(QStringLiteral(VELTRIX_CLI), {u"locate"_s});
    QVERIFY(locate.waitForFinished(60000));
    QStringList looked;
    for (const QString &line : QString::fromUtf8(locate.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"  "_s))
            looked << line.trimmed().section(u": "_s, 0, 0).section(u" ("_s, 0, 0);
    }
    const QStringList order = placesNamed(looked.join(u' '));
    QCOMPARE(order, (QStringList{u"Wine"_s, u"Steam"_s, u"Heroic"_s, u"Lutris"_s, u"Bottles"_s,
                                 u"PlayOnLinux"_s, u"CrossOver"_s}));

    const Output help = run(QStringLiteral(VELTRIX_CLI), {u"locate"_s, u"--help"_s});
    QCOMPARE(placesNamed(words(help.out)), order);
    const QString where = readmeSection(u"### Where the editor looks for profiles"_s);
    QCOMPARE(placesNamed(where.mid(where.indexOf(u"**Wine:**"_s))), order);
    QCOMPARE(placesNamed(readmeSection(u"### When it finds no profiles"_s)), order);
    QCOMPARE(placesNamed(readmeSection(u"### On a Linux desktop"_s)), order);
}

QTEST_GUILESS_MAIN(TestCliDocs)
#include "tst_clidocs.moc"
