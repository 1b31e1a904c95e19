// The real editor under an X server of the test's own, driven by real X input (xdotool) and
// watched through the screen's pixels. Every check asserts what the user sees or what lands
// in the files; the times it measures are reported, and bounded only generously.

#include "ScreenTools.h"
#include "XcbTools.h"
#include "XvfbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace e2e;

// QVERIFY2 builds its message even when the check holds: this one builds it, and saves the
// screenshots it names, only on failure.
#define CHECK(statement, message)                                                                  \
    do {                                                                                           \
        if (!(statement))                                                                          \
            QFAIL(qPrintable(message));                                                            \
    } while (false)

namespace {

const QString kOutput = QStringLiteral(VELTRIX_E2E_OUTPUT);

const QString kWelcome = u" Welcome to the Zentaria\u00A9: Halvorn\u2122 !"_s;
const QString kWebAddress = u"http://www.halvorn-secrets.example/"_s;

// A profile of 200 bytes, every one known. Rank 3 lets the rank step up; mission 7 (award
// cell column 2, row 1, byte 84 bits 6 and 7) holds silver. The bits of the item bytes and of
// the last passcode byte that the editor does not show are clear: what a save does with them
// is for the codec's tests.
QByteArray profileBytes()
{
    QByteArray bytes = kestrelProfile(200);
    bytes[84] = char((quint8(bytes[84]) & 0x3F) | (2 << 6));
    bytes[89] = char(quint8(bytes[89]) & ~0x03);
    bytes[90] = char(quint8(bytes[90]) & ~0x10);
    bytes[160] = char(quint8(bytes[160]) & 0x07);
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString hex(const QByteArray &bytes, qsizetype at)
{
    return at < bytes.size() ? u"%1"_s.arg(uint(quint8(bytes[at])), 2, 16, QChar(u'0')) : u"--"_s;
}

// Where two byte strings differ, as "offset: was -> now" lines.
QString byteDifferences(const QByteArray &was, const QByteArray &now)
{
    QStringList lines;
    for (qsizetype i = 0; i < std::max(was.size(), now.size()); ++i) {
        if (i >= was.size() || i >= now.size() || was[i] != now[i])
            lines << u"  byte %1: %2 -> %3"_s.arg(i).arg(hex(was, i), hex(now, i));
    }
    return lines.join(u'\n');
}

// The title as the window paints it with the halves' left edges at `leftX` and `rightX`: the
// left half, then the right half over it, each without its blue, on the black window.
QImage titleFrame(const QImage &left, const QImage &right, int leftX, int rightX)
{
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::black);
    for (const auto &[half, x0] : {std::pair{&left, leftX}, std::pair{&right, rightX}}) {
        for (int y = 0; y < std::min(half->height(), frame.height()); ++y)
            for (int x = std::max(0, -x0); x < half->width() && x0 + x < frame.width(); ++x) {
                const QRgb c = half->pixel(x, y) & RGB_MASK;
                if (c != (kBlue & RGB_MASK))
                    frame.setPixel(x0 + x, y, c);
            }
    }
    return frame;
}

// The share of `image` inside the window's 2-pixel border that equals `expected`.
double likeness(const QImage &image, const QImage &expected)
{
    if (image.size() != expected.size() || image.format() != expected.format())
        return 0;
    int same = 0, all = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 2; x < image.width() - 2; ++x) {
            same += (a[x] & RGB_MASK) == (b[x] & RGB_MASK);
            ++all;
        }
    }
    return double(same) / all;
}

// The status line as the editor draws a text in it: lime "Arial" 12 px from the label's top
// left, on black.
QImage statusLine(const QString &text)
{
    QImage image(kStatusText.width(), kStatusText.height() + 1, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!text.isEmpty()) {
        QPainter painter(&image);
        QFont font(u"Arial"_s);
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(QColor(kLime));
        painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    return image.copy(0, 0, kStatusText.width(), kStatusText.height());
}

int brightest(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)});
}

// Pixels that are clearly lit (text) in the status line.
int litPixels(const QImage &line)
{
    int lit = 0;
    for (int y = 0; y < line.height(); ++y)
        for (int x = 0; x < line.width(); ++x)
            lit += brightest(line.pixel(x, y)) > 64;
    return lit;
}

// True when the shown status line is the expected rendering, allowing a few pixels of
// difference in the edges of the letters.
bool sameText(const QImage &shown, const QImage &expected)
{
    if (shown.size() != expected.size())
        return false;
    int differing = 0, lit = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            lit += brightest(a) > 64 || brightest(b) > 64;
            differing += std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                         std::abs(qBlue(a) - qBlue(b)) > 64;
        }
    return lit == 0 ? differing == 0 : differing * 20 <= lit;
}

// Asks a window to close the way a window manager does: a WM_PROTOCOLS client message with
// WM_DELETE_WINDOW, sent only if the window lists that protocol (otherwise a window manager
// would kill the client instead). Empty on success, else what went wrong.
QString sendDeleteWindow(xcb_window_t window)
{
    std::unique_ptr<xcb_connection_t, XcbDisconnect> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return u"no connection to the X server"_s;
    auto atom = [&c](const char *name) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c.get(), xcb_intern_atom(c.get(), 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");

    Reply<xcb_get_property_reply_t> listed(xcb_get_property_reply(
        c.get(), xcb_get_property(c.get(), 0, window, protocols, XCB_ATOM_ATOM, 0, 32), nullptr));
    bool offered = false;
    if (listed && listed->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(listed.get()));
        const int count = xcb_get_property_value_length(listed.get()) / 4;
        offered = std::find(atoms, atoms + count, deleteWindow) != atoms + count;
    }
    if (!offered)
        return u"the window does not list WM_DELETE_WINDOW in its WM_PROTOCOLS"_s;

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        c.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    Reply<xcb_generic_error_t> error(xcb_request_check(c.get(), sent));
    return error ? u"the X server refused the message (error %1)"_s.arg(error->error_code)
                 : QString();
}

// Where a window is on the screen with the frame a window manager put around it: the geometry
// of its ancestor that is a child of the root window. Empty when the server cannot tell.
QRect frameOf(xcb_window_t window)
{
    std::unique_ptr<xcb_connection_t, XcbDisconnect> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return {};
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), window), nullptr));
        if (!tree)
            return {};
        if (tree->parent == tree->root) {
            Reply<xcb_get_geometry_reply_t> g(
                xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr));
            if (!g)
                return {};
            return {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
        }
        window = tree->parent;
    }
    return {};
}

// The part of the screen that windows may take, as the window manager says it (a task bar
// takes the rest): the first desktop's _NET_WORKAREA, else the whole screen.
QRect workArea()
{
    const QRect screen(QPoint(0, 0), kScreenSize);
    std::unique_ptr<xcb_connection_t, XcbDisconnect> c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return screen;
    const char name[] = "_NET_WORKAREA";
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c.get(), xcb_intern_atom(c.get(), 0, uint16_t(sizeof name - 1), name), nullptr));
    if (!atom)
        return screen;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    Reply<xcb_get_property_reply_t> area(xcb_get_property_reply(
        c.get(), xcb_get_property(c.get(), 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!area || area->format != 32 || xcb_get_property_value_length(area.get()) < 16)
        return screen;
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(area.get()));
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3])) & screen;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void introThenEditorThenQuit();
    void closeDuringIntroEndsAtOnce_data();
    void closeDuringIntroEndsAtOnce();
    void failedFirstLoadStillShowsTheEditor();
    void destroyedWindowEndsTheProgramAtOnce();
    void statusLineFollowsThePointer();
    void webLinkOpensTheFanSite();
    void saveWritesTheEditsAndKeepsABackup();
    void gameWritesWhileTheEditorIsOpen_data();
    void gameWritesWhileTheEditorIsOpen();
    void doubleClickOnSaveKeepsTheBackup();
    void fileThatIsNoProfileAsksBeforeSave();
    void keyboardAloneEditsAndSaves();
    void windowClassAndIconName();
    void mouseActivationGivesNoControlTheFocus();
    void clickOnAButtonLeavesNoFocusRectangle();
    void saveWaitsForTheLockWithoutFreezing();
    void profileBeingWrittenWhenSteppedTo();
    void messagesOpenOnTheEditor_data();
    void messagesOpenOnTheEditor();
    void qtSpeaksTheUsersLanguage();

private:
    enum class Frame
    {
        ClosedPicture,
        EditorPanel,
        Other
    };

    QString fixturePath(const QString &relative) const { return m_dir->filePath(relative); }
    QString profilePath() const
    {
        return fixturePath(u"prefix/drive_c/Games/Halvorn/PlayerProfiles/Player_01.sav"_s);
    }
    QString openedFile() const { return fixturePath(u"opened.txt"_s); }

    // `environment`: NAME=value pairs the editor gets besides the test's own.
    void startEditor(const QStringList &files = {}, const QStringList &environment = {});
    void findWindow();
    // Starts the editor with no file named and waits, up to 10 s, for its panel.
    void startToTheEditorPanel();
    void waitForFrame(Frame wanted, int timeoutMs);
    void moveTo(QPoint inWindow);
    void clickAt(QPoint inWindow, int button = 1);
    void expectStatusLine(const QString &text, const QString &where);
    // Waits up to 5 s for the editor to end, which it must do with status 0 at most
    // `limitMs` after `sentAt`, the time of `event` ("the close request").
    void expectEndWithin(qint64 limitMs, qint64 sentAt, const QString &event);
    // The game, another process, puts `bytes` into the profile: in place, or as a new file
    // renamed over it.
    void gameWrites(const QByteArray &bytes, bool renamedOver);
    // Waits for award cell (c, r) to show `medal`.
    void waitForMedal(int c, int r, const QImage &medal, const QString &what);
    // Waits for a message box of the editor (a second window of its process) and answers it
    // with `keys`; fails if none shows within the time.
    void answerMessage(const QString &keys, const QString &what);
    // The window `id` of the editor is centred on the editor's window.
    void expectCentredOnTheEditor(const QString &id, const QString &what);
    [[nodiscard]] QStringList editorWindows() const;

    QImage grabWindow() const { return grabScreen(m_window); }
    Frame classify(const QImage &frame) const;
    QString describe(const QImage &frame) const;
    QString screenshot(const QImage &image, const QString &what) const;
    // Where `shown` differs from `look` outside the status line (which follows pointer and
    // focus): empty when nowhere.
    [[nodiscard]] QRect changedOutsideStatusLine(const QImage &look, const QImage &shown) const;
    // The window with the pointer resting over the name label, its hint shown.
    QImage restingLook();
    double seconds(qint64 ms) const { return double(ms) / 1000.0; }

    // Which of m_title the frame shows, or -1.
    [[nodiscard]] int titleStep(const QImage &frame) const;
    [[nodiscard]] QString titleSteps(const QList<std::pair<int, qint64>> &seen, qint64 from) const;

    // The title at the first four positions of the opening. From the fourth on both halves
    // show only their blue, so the window is black.
    QList<QImage> m_title;
    QImage m_gold;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_editor;
    QElapsedTimer m_clock; // since the editor was started
    qint64 m_finishedAt = -1;
    xcb_window_t m_windowId = 0;
    QRect m_window;
};

void TestEndToEnd::initTestCase()
{
    const QString folder = QStringLiteral(VELTRIX_PICTURES);
    const QImage left = QImage(folder + u"/ImgLeft.bmp"_s).convertToFormat(QImage::Format_RGB32);
    const QImage right = QImage(folder + u"/ImgRight.bmp"_s).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!left.isNull() && !right.isNull(),
             "the title pictures cannot be read from " VELTRIX_PICTURES);
    for (int step = 0; step < 4; ++step)
        m_title << titleFrame(left, right, -77 * step, 111 + 77 * step);
    m_gold = QImage(folder + u"/ImgMGold.bmp"_s).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!m_gold.isNull());
    QVERIFY(QDir().mkpath(kOutput));
    QDir output(kOutput);
    for (const QString &old : output.entryList({u"*.png"_s}, QDir::Files))
        output.remove(old);
    QVERIFY2(QFile::exists(QStringLiteral(VELTRIX_EDITOR)), "the editor is not built");
}

// A home folder; a Wine prefix whose registry names C:\Games\Halvorn, with one profile in its
// PlayerProfiles folder; a private runtime folder; and, first on PATH, a stand-in for the
// desktop's URL opener that writes down what it is asked to open.
void TestEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString prefix = fixturePath(u"prefix"_s);
    QVERIFY(QDir().mkpath(fixturePath(u"home"_s)));
    QVERIFY(QDir().mkpath(QFileInfo(profilePath()).path()));
    QVERIFY(QDir().mkpath(prefix + u"/dosdevices"_s));
    QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
    QVERIFY(writeAll(prefix + u"/system.reg"_s,
                     "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                     "#arch=win32\n\n"
                     "[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] "
                     "1700000000\n#time=1d9a0b0c0d0e0f0\n"
                     "\"Install Path\"=\"C:\\\\Games\\\\Halvorn\"\n"));
    QVERIFY(writeAll(profilePath(), profileBytes()));

    const QString runtime = fixturePath(u"runtime"_s);
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString opener = fixturePath(u"bin/xdg-open"_s);
    QVERIFY(QDir().mkpath(fixturePath(u"bin"_s)));
    QVERIFY(writeAll(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                                 QFile::encodeName(openedFile()) + "'\n"));
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    m_finishedAt = -1;
    m_windowId = 0;
    m_window = QRect();
    // The pointer starts away from where the window will be.
    QVERIFY(xdotool({u"mousemove"_s, u"4"_s, u"4"_s}).ok);
}

void TestEndToEnd::cleanup()
{
    if (QTest::currentTestFailed()) {
        qInfo("Screen at the end of the test: %s",
              qPrintable(screenshot(grabScreen(QRect(QPoint(0, 0), kScreenSize)), u"end"_s)));
        if (m_editor)
            qInfo("The editor's output:\n%s", m_editor->readAll().constData());
    }
    if (m_editor && m_editor->state() != QProcess::NotRunning) {
        m_editor->kill();
        m_editor->waitForFinished(5000);
    }
    m_editor.reset();
    m_dir.reset();
}

void TestEndToEnd::startEditor(const QStringList &files, const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, fixturePath(u"home"_s));
    env.insert(u"WINEPREFIX"_s, fixturePath(u"prefix"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, fixturePath(u"runtime"_s));
    env.insert(u"PATH"_s, fixturePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    env.insert(u"BROWSER"_s, fixturePath(u"bin/xdg-open"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    for (const QString &name :
         {u"DEFAULT_BROWSER"_s, u"WAYLAND_DISPLAY"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s,
          u"XDG_CACHE_HOME"_s, u"QT_QPA_PLATFORMTHEME"_s, u"QT_SCALE_FACTOR"_s,
          u"QT_SCREEN_SCALE_FACTORS"_s, u"QT_ENABLE_HIGHDPI_SCALING"_s})
        env.remove(name);
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));

    m_editor = std::make_unique<QProcess>();
    m_editor->setProcessEnvironment(env);
    m_editor->setProcessChannelMode(QProcess::MergedChannels);
    // The editor goes with the test program, however that ends.
    m_editor->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(m_editor.get(), &QProcess::finished, this,
            [this] { m_finishedAt = m_clock.elapsed(); });
    m_clock.start();
    m_editor->start(QStringLiteral(VELTRIX_EDITOR), files);
    QVERIFY2(m_editor->waitForStarted(10000), qPrintable(m_editor->errorString()));
}

// The editor's window as a window manager would find it: visible, of the editor's process,
// named "Veltrix 2.0".
void TestEndToEnd::findWindow()
{
    const QString pid = QString::number(m_editor->processId());
    CommandResult found;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000 && m_editor->state() == QProcess::Running) {
        found = xdotool({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, pid, u"--name"_s,
                         u"^Veltrix 2\\.0$"_s});
        if (found.ok && !found.output.isEmpty())
            break;
        QTest::qWait(20);
    }
    CHECK(found.ok && !found.output.isEmpty(),
          u"no visible window named \"Veltrix 2.0\" of the editor (%1) after "
          u"%2 s: %3"_s
              .arg(m_editor->state() == QProcess::Running
                       ? u"running"_s
                       : u"ended with %1"_s.arg(m_editor->exitCode()))
              .arg(seconds(waited.elapsed()))
              .arg(found.output));
    const QStringList ids = found.output.split(u'\n');
    QCOMPARE(ids.size(), 1);
    m_windowId = ids.first().toUInt();

    m_window = windowGeometry(ids.first());
    QCOMPARE(m_window.size(), QSize(400, 300));
    // Borderless and centred on the screen.
    QCOMPARE(m_window.topLeft(),
             QPoint((kScreenSize.width() - 400) / 2, (kScreenSize.height() - 300) / 2));
}

TestEndToEnd::Frame TestEndToEnd::classify(const QImage &frame) const
{
    if (frame.size() != QSize(400, 300))
        return Frame::Other;
    // The status line's lime rectangle and the grey faces of the button bar.
    if (outlineShare(frame, kShpHint, kLime) > 0.95 && share(frame, kButtonBar, kButtonFace) > 0.3)
        return Frame::EditorPanel;
    if (likeness(frame, m_title[0]) > 0.95)
        return Frame::ClosedPicture;
    return Frame::Other;
}

int TestEndToEnd::titleStep(const QImage &frame) const
{
    for (int step = 0; step < m_title.size(); ++step) {
        if (likeness(frame, m_title[step]) > 0.99)
            return step;
    }
    return -1;
}

// "closed at 0.00 s, ..." for the title positions seen, in seconds from `from`.
QString TestEndToEnd::titleSteps(const QList<std::pair<int, qint64>> &seen, qint64 from) const
{
    QStringList parts;
    for (const auto &[step, t] : seen) {
        const QString what = step == 0   ? u"closed"_s
                             : step == 3 ? u"black"_s
                                         : u"%1 px of each half"_s.arg(289 - 77 * step);
        parts << u"%1 at %2 s"_s.arg(what).arg(seconds(t - from), 0, 'f', 2);
    }
    return parts.join(u", "_s);
}

QString TestEndToEnd::describe(const QImage &frame) const
{
    if (frame.size() != QSize(400, 300))
        return u"no window-sized picture"_s;
    return u"the closed title picture in %1% of the pixels, the status rectangle's lime in %2% of "
           u"its outline, button grey in %3% of the button bar"_s
               .arg(likeness(frame, m_title[0]) * 100, 0, 'f', 1)
               .arg(outlineShare(frame, kShpHint, kLime) * 100, 0, 'f', 1)
               .arg(share(frame, kButtonBar, kButtonFace) * 100, 0, 'f', 1);
}

QString TestEndToEnd::screenshot(const QImage &image, const QString &what) const
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += u'-' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const QString path = kOutput + u'/' + name + u'-' + what + u".png"_s;
    return image.save(path) ? path : u"(could not save %1)"_s.arg(path);
}

void TestEndToEnd::waitForFrame(Frame wanted, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QImage frame;
    while (waited.elapsed() < timeoutMs && m_editor->state() == QProcess::Running) {
        frame = grabWindow();
        if (classify(frame) == wanted)
            return;
        QTest::qWait(20);
    }
    QFAIL(qPrintable(
        u"the window did not show the %1 within %2 s; it showed %3 (%4)"_s
            .arg(wanted == Frame::EditorPanel ? u"editor panel"_s : u"closed title picture"_s)
            .arg(seconds(timeoutMs))
            .arg(describe(frame), screenshot(frame, u"waiting"_s))));
}

void TestEndToEnd::moveTo(QPoint inWindow)
{
    const QPoint at = m_window.topLeft() + inWindow;
    const CommandResult r =
        xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
    CHECK(r.ok, r.output);
}

void TestEndToEnd::clickAt(QPoint inWindow, int button)
{
    STEP(moveTo(inWindow));
    const CommandResult r = xdotool({u"click"_s, QString::number(button)});
    CHECK(r.ok, r.output);
}

void TestEndToEnd::startToTheEditorPanel()
{
    STEP(startEditor());
    STEP(findWindow());
    STEP(waitForFrame(Frame::EditorPanel, 10000));
}

void TestEndToEnd::expectEndWithin(qint64 limitMs, qint64 sentAt, const QString &event)
{
    QTRY_VERIFY_WITH_TIMEOUT(m_finishedAt >= 0, 5000);
    const qint64 after = m_finishedAt - sentAt;
    qInfo("Ended %.2f s after %s", seconds(after), qPrintable(event));
    CHECK(after <= limitMs,
          u"the program ended only %1 s after %2"_s.arg(seconds(after)).arg(event));
    QCOMPARE(m_editor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_editor->exitCode(), 0);
}

void TestEndToEnd::expectStatusLine(const QString &text, const QString &where)
{
    const QImage expected = statusLine(text);
    QImage shown;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        shown = grabScreen(kStatusText.translated(m_window.topLeft()));
        if (sameText(shown, expected) && (!text.isEmpty() || litPixels(shown) == 0))
            return;
        QTest::qWait(20);
    }
    QFAIL(qPrintable(u"with the pointer %1 the status line should read \"%2\" but shows %3 lit "
                     u"pixels where that text has %4: %5 (expected: %6)"_s.arg(where, text)
                         .arg(litPixels(shown))
                         .arg(litPixels(expected))
                         .arg(screenshot(shown, u"status-shown"_s),
                              screenshot(expected, u"status-expected"_s))));
}

// The window opens with the closed title picture, slides it apart and shows the editor panel
// about 4.26 s later; Quit hides the panel at once, slides the halves together and ends the
// program about 2.46 s after the click.
void TestEndToEnd::introThenEditorThenQuit()
{
    STEP(startEditor());
    STEP(findWindow());
    const qint64 windowAt = m_clock.elapsed();

    qint64 firstClosed = -1, firstPanel = -1, lastBefore = -1;
    Frame atLastBefore = Frame::Other;
    QImage frame, lastBeforeFrame;
    QList<std::pair<int, qint64>> opening;
    while (m_clock.elapsed() < windowAt + 10000 && m_editor->state() == QProcess::Running) {
        const qint64 t = m_clock.elapsed();
        frame = grabWindow();
        const Frame f = classify(frame);
        if (const int step = titleStep(frame);
            step >= 0 && (opening.isEmpty() || opening.last().first != step))
            opening.append({step, t});
        if (f == Frame::EditorPanel) {
            firstPanel = t;
            break;
        }
        if (f == Frame::ClosedPicture && firstClosed < 0)
            firstClosed = t;
        if (t <= 3600) {
            lastBefore = t;
            atLastBefore = f;
            lastBeforeFrame = frame;
        }
        QTest::qWait(10);
    }
    CHECK(firstClosed >= 0,
          u"the closed title picture never showed; the last "
          u"frame had %1 (%2)"_s.arg(describe(frame), screenshot(frame, u"intro"_s)));
    CHECK(lastBefore >= 3000,
          u"no frame was seen between 3.0 and 3.6 s after the start (the last at "
          u"%1 s)"_s.arg(seconds(lastBefore)));
    CHECK(atLastBefore == Frame::ClosedPicture,
          u"%1 s after the start the title should still be closed; the window had "
          u"%2 (%3)"_s.arg(seconds(lastBefore))
              .arg(describe(lastBeforeFrame), screenshot(lastBeforeFrame, u"at-3.6s"_s)));
    CHECK(firstPanel >= 0,
          u"the editor panel did not show within 10 s of the window; the last "
          u"frame had %1 (%2)"_s.arg(describe(frame), screenshot(frame, u"intro"_s)));
    QVERIFY2(firstPanel > 3600, "the editor panel showed before the intro could have ended");
    CHECK(std::is_sorted(opening.cbegin(), opening.cend(),
                         [](const auto &a, const auto &b) { return a.first < b.first; }),
          u"the halves did not slide apart: "_s + titleSteps(opening, windowAt));
    CHECK(firstPanel - windowAt <= 6000,
          u"the editor panel showed only %1 s after the window appeared"_s.arg(
              seconds(firstPanel - windowAt)));
    qInfo("Editor panel shown %.2f s after the start, %.2f s after the window appeared (nominal "
          "4.26 s from the window's first showing); the title before it: %s",
          seconds(firstPanel), seconds(firstPanel - windowAt),
          qPrintable(titleSteps(opening, windowAt)));

    STEP(moveTo(kBitBtnQuit.center()));
    QTest::qWait(100);
    // The click lies somewhere within xdotool's run; the window shows when it arrived.
    const qint64 clickFrom = m_clock.elapsed();
    QVERIFY(xdotool({u"click"_s, u"1"_s}).ok);
    const qint64 clickTo = m_clock.elapsed();
    qint64 panelGone = -1, closedAgain = -1;
    QList<std::pair<int, qint64>> closing;
    while (m_clock.elapsed() < clickTo + 8000 && m_finishedAt < 0) {
        const qint64 t = m_clock.elapsed();
        frame = grabWindow();
        const Frame f = classify(frame);
        if (const int step = titleStep(frame);
            step >= 0 && (closing.isEmpty() || closing.last().first != step))
            closing.append({step, t});
        if (panelGone < 0 && f != Frame::EditorPanel)
            panelGone = t;
        if (panelGone >= 0 && closedAgain < 0 && f == Frame::ClosedPicture)
            closedAgain = t;
        QTest::qWait(10);
    }
    CHECK(panelGone >= 0 && panelGone - clickTo <= 1000,
          u"the editor panel was still shown %1 s after the click on Quit (%2)"_s
              .arg(seconds(m_clock.elapsed() - clickTo))
              .arg(screenshot(frame, u"after-quit"_s)));
    QVERIFY2(closedAgain >= 0, "the halves never slid back together before the program ended");
    QVERIFY2(m_finishedAt >= 0, "the editor was still running 8 s after the click on Quit");
    // Up to the closed picture: afterwards the window goes, and the screen behind it is black.
    while (!closing.isEmpty() && closing.last().first != 0)
        closing.removeLast();
    qInfo("Quit: the program ended %.2f to %.2f s after the click (nominal 2.46 s); the title "
          "after the click: %s",
          seconds(m_finishedAt - clickTo), seconds(m_finishedAt - clickFrom),
          qPrintable(titleSteps(closing, clickTo)));
    CHECK(std::is_sorted(closing.cbegin(), closing.cend(),
                         [](const auto &a, const auto &b) { return a.first > b.first; }),
          u"the halves did not slide together: "_s + titleSteps(closing, clickTo));
    CHECK(m_finishedAt - clickTo > 2000,
          u"the program ended %1 s after Quit, before the pause after the closing "
          u"animation"_s.arg(seconds(m_finishedAt - clickTo)));
    CHECK(m_finishedAt - clickFrom <= 4500,
          u"the program ended only %1 s after Quit"_s.arg(seconds(m_finishedAt - clickFrom)));
    QCOMPARE(m_editor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_editor->exitCode(), 0);
}

void TestEndToEnd::closeDuringIntroEndsAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("window manager close") << u"request"_s;
    QTest::newRow("Alt+F4") << u"keys"_s;
    // Not a request: the window is gone, and the process must not stay behind without it.
    QTest::newRow("window destroyed by another program") << u"destroy"_s;
}

// A close request while the title animation runs ends the program at once.
void TestEndToEnd::closeDuringIntroEndsAtOnce()
{
    QFETCH(QString, how);
    STEP(startEditor());
    STEP(findWindow());
    STEP(waitForFrame(Frame::ClosedPicture, 5000));
    // Without a window manager the keys go to the window under the pointer.
    if (how == u"keys"_s)
        STEP(moveTo(QPoint(200, 150)));
    // Taken before the request: the time to the end is, if anything, long.
    const qint64 sentAt = m_clock.elapsed();
    QVERIFY2(sentAt < 3500, "the editor started too slowly to close it during its intro");
    if (how == u"request"_s) {
        const QString refused = sendDeleteWindow(m_windowId);
        CHECK(refused.isEmpty(), refused);
    } else if (how == u"keys"_s) {
        QVERIFY(xdotool({u"key"_s, u"alt+F4"_s}).ok);
    } else {
        QVERIFY(xdotool({u"windowclose"_s, QString::number(m_windowId)}).ok);
    }
    STEP(expectEndWithin(1500, sentAt, u"the close request"_s));
}

// A named file that cannot be read: its message shows first, and after OK the window goes
// on to its intro and the editor, as after any failed load, instead of staying black.
void TestEndToEnd::failedFirstLoadStillShowsTheEditor()
{
    STEP(startEditor({fixturePath(u"Gone.sav"_s)}));
    const QString pid = QString::number(m_editor->processId());
    CommandResult found;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000 && m_editor->state() == QProcess::Running) {
        found = xdotool({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, pid});
        if (found.ok && !found.output.isEmpty())
            break;
        QTest::qWait(20);
    }
    CHECK(found.ok && found.output.split(u'\n').size() == 1,
          u"not one message window of the editor: %1"_s.arg(found.output));
    const CommandResult size = xdotool({u"getwindowgeometry"_s, found.output});
    CHECK(size.ok && !size.output.contains(u"400x300"_s),
          u"the editor's window showed before the message: %1"_s.arg(size.output));
    QTest::qWait(300); // the message takes the keyboard once it is mapped
    QVERIFY(xdotool({u"key"_s, u"Return"_s}).ok);
    STEP(findWindow());
    STEP(waitForFrame(Frame::EditorPanel, 10000));
    QCOMPARE(m_editor->state(), QProcess::Running);
}

// With the editor shown, a close request runs the outro; a window another program destroyed
// has nothing left to show it on, so the program ends at once.
void TestEndToEnd::destroyedWindowEndsTheProgramAtOnce()
{
    STEP(startToTheEditorPanel());
    const qint64 sentAt = m_clock.elapsed();
    QVERIFY(xdotool({u"windowclose"_s, QString::number(m_windowId)}).ok);
    STEP(expectEndWithin(1000, sentAt, u"its window was destroyed"_s));
}

// The status line explains what lies under the pointer and is empty outside the window.
void TestEndToEnd::statusLineFollowsThePointer()
{
    STEP(startToTheEditorPanel());
    const struct
    {
        const char *where;
        QPoint at;
        QString text;
    } places[] = {
        {"over the name", kLblName.center(), u" Player Name"_s},
        {"over Save", kBitBtnSave.center(), u" Save changes in this player profile file"_s},
        {"over the disabled left name stepper", kSpdBtnNameL.center(), kWelcome},
        {"over the status line", kStatusText.center(), u" Explanation Line"_s},
        {"outside the window", QPoint(-100, -80), QString()},
        {"over the name again", kLblName.center(), u" Player Name"_s},
    };
    for (const auto &place : places) {
        STEP(moveTo(place.at));
        STEP(expectStatusLine(place.text, QString::fromLatin1(place.where)));
    }
}

// A press of any button on the small circle hands the fan site's address to the desktop's
// opener, once, and the window goes on as before.
void TestEndToEnd::webLinkOpensTheFanSite()
{
    STEP(startToTheEditorPanel());
    STEP(moveTo(kShpWeb.center()));
    STEP(expectStatusLine(u" Visit \u2022 The Secrets of Zentaria: Halvorn \u2022"_s,
                          u"over the circle"_s));
    QVERIFY(xdotool({u"click"_s, u"3"_s}).ok);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(openedFile()),
                              "the desktop's opener was not called within 10 s", 10000);
    STEP(moveTo(kLblName.center()));
    STEP(expectStatusLine(u" Player Name"_s, u"over the name after the press on the circle"_s));
    QCOMPARE(QString::fromUtf8(readAll(openedFile())), kWebAddress + u'\n');
    QCOMPARE(m_editor->state(), QProcess::Running);
}

// One rank step, one medal and Save: the file gets exactly those bytes and the old file
// stays beside it as the backup.
void TestEndToEnd::saveWritesTheEditsAndKeepsABackup()
{
    const QByteArray before = profileBytes();
    STEP(startToTheEditorPanel());

    STEP(clickAt(kSpdBtnRankR.center()));
    QTest::qWait(150);
    STEP(clickAt(awardCell(2, 1).center())); // mission 7: silver becomes gold
    QTest::qWait(150);
    STEP(clickAt(kBitBtnSave.center()));

    const QString backup = QFileInfo(profilePath()).path() + u"/Player_01.prv"_s;
    QTRY_VERIFY2_WITH_TIMEOUT(readAll(profilePath()) != before && QFile::exists(backup),
                              "Save did not change the profile and make a backup within 10 s",
                              10000);
    QByteArray expected = before;
    expected[49] = char(before[49] + 1);
    expected[84] = char((quint8(before[84]) & 0x3F) | (3 << 6));
    const QByteArray after = readAll(profilePath());
    CHECK(after == expected, u"the saved profile differs from the expected one:\n%1"_s.arg(
                                 byteDifferences(expected, after)));
    const QByteArray kept = readAll(backup);
    CHECK(kept == before,
          u"the backup differs from the old profile:\n%1"_s.arg(byteDifferences(before, kept)));
}

void TestEndToEnd::gameWrites(const QByteArray &bytes, bool renamedOver)
{
    const QString written = fixturePath(u"by-the-game.sav"_s);
    QVERIFY(writeAll(written, bytes));
    // A process of its own that takes no lock, as the game: cp cuts the file and writes it.
    const QString script = renamedOver ? u"cp \"$1\" \"$2.new\" && mv -f \"$2.new\" \"$2\""_s
                                       : u"cp \"$1\" \"$2\""_s;
    QCOMPARE(QProcess::execute(u"/bin/sh"_s, {u"-c"_s, script, u"game"_s, written, profilePath()}),
             0);
}

void TestEndToEnd::waitForMedal(int c, int r, const QImage &medal, const QString &what)
{
    QImage frame;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        frame = grabWindow();
        // Inside the cell's outline, which the focus draws in red.
        const QRect cell = awardCell(c, r);
        int same = 0, all = 0;
        for (int y = 1; y < cell.height() - 1; ++y)
            for (int x = 1; x < cell.width() - 1; ++x) {
                same += (frame.pixel(cell.x() + x, cell.y() + y) & RGB_MASK) ==
                        (medal.pixel(x, y) & RGB_MASK);
                ++all;
            }
        if (same * 100 >= all * 98)
            return;
        QTest::qWait(50);
    }
    QFAIL(qPrintable(u"%1: award cell (%2, %3) did not show the medal within 10 s (%4)"_s.arg(what)
                         .arg(c)
                         .arg(r)
                         .arg(screenshot(frame, u"medal"_s))));
}

QStringList TestEndToEnd::editorWindows() const
{
    const CommandResult found = xdotool({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                                         QString::number(m_editor->processId())});
    return found.ok && !found.output.isEmpty() ? found.output.split(u'\n') : QStringList();
}

void TestEndToEnd::answerMessage(const QString &keys, const QString &what)
{
    // The message is the editor's window that is not 400 x 300.
    const auto messages = [this] {
        QStringList found;
        for (const QString &id : editorWindows())
            if (windowGeometry(id).size() != QSize(400, 300))
                found << id;
        return found;
    };
    QElapsedTimer waited;
    waited.start();
    QStringList shown;
    while (waited.elapsed() < 10000 && m_editor->state() == QProcess::Running) {
        shown = messages();
        if (!shown.isEmpty())
            break;
        QTest::qWait(50);
    }
    CHECK(shown.size() == 1,
          u"%1: not one message window of the editor, but %2 (%3)"_s.arg(what)
              .arg(shown.size())
              .arg(screenshot(grabScreen(QRect(QPoint(0, 0), kScreenSize)), u"message"_s)));
    QTest::qWait(300); // the message takes the keyboard once it is mapped
    STEP(expectCentredOnTheEditor(shown.first(), what));
    // Without a window manager the keys go to the window under the pointer.
    const QRect at = windowGeometry(shown.first());
    QVERIFY(
        xdotool({u"mousemove"_s, QString::number(at.center().x()), QString::number(at.top() + 5)})
            .ok);
    QVERIFY(xdotool({u"key"_s, keys}).ok);
    QTRY_VERIFY2_WITH_TIMEOUT(messages().isEmpty(),
                              qPrintable(what + u": the message did not close"_s), 5000);
}

// The window `id` of the editor, its frame included, is centred on the editor's window (which
// is centred on the screen), as far as the free part of the screen lets it be.
void TestEndToEnd::expectCentredOnTheEditor(const QString &id, const QString &what)
{
    const QRect editor(QPoint((kScreenSize.width() - 400) / 2, (kScreenSize.height() - 300) / 2),
                       QSize(400, 300));
    const QRect area = workArea();
    // Each side by itself: centred, or against the edge of the free area.
    const auto placed = [&](int start, int length, int centre, int from, int room) {
        const int wanted = std::clamp(centre - length / 2, from, from + room - length);
        return std::abs(start - wanted) <= 1;
    };
    QRect frame;
    const auto centred = [&] {
        frame = frameOf(id.toUInt());
        return placed(frame.x(), frame.width(), editor.center().x() + 1, area.x(),
                      area.width()) &&
               placed(frame.y(), frame.height(), editor.center().y() + 1, area.y(),
                      area.height());
    };
    // A window manager frames a window, and places the frame, once it is mapped.
    (void)QTest::qWaitFor(centred, 3000);
    CHECK(centred(),
          u"%1: the window at %2, %3 (%4 x %5 with its frame) is not centred on the editor's "
          u"at %6, %7 (%8)"_s.arg(what)
              .arg(frame.x())
              .arg(frame.y())
              .arg(frame.width())
              .arg(frame.height())
              .arg(editor.x())
              .arg(editor.y())
              .arg(screenshot(grabScreen(QRect(QPoint(0, 0), kScreenSize)), u"placed"_s)));
}

void TestEndToEnd::messagesOpenOnTheEditor_data()
{
    QTest::addColumn<bool>("readOnly"); // the profile may not be written
    QTest::addColumn<QRect>("button");
    QTest::newRow("Save into a read-only profile") << true << kBitBtnSave;
    QTest::newRow("Save As") << false << kBitBtnSaveAs;
}

// Whether the editor has the keyboard or not (a window manager may have given it to none), a
// message or a dialog opens on the editor: here "permission denied" and the Save As dialog;
// every message the other tests answer is checked the same way.
void TestEndToEnd::messagesOpenOnTheEditor()
{
    QFETCH(bool, readOnly);
    QFETCH(QRect, button);
    if (readOnly)
        QVERIFY(QFile::setPermissions(profilePath(), QFile::ReadOwner | QFile::ReadGroup));
    STEP(startToTheEditorPanel());
    STEP(clickAt(kSpdBtnRankR.center()));
    QTest::qWait(150);
    STEP(clickAt(button.center()));
    STEP(answerMessage(readOnly ? u"Return"_s : u"Escape"_s,
                       QString::fromLatin1(QTest::currentDataTag())));
    QCOMPARE(readAll(profilePath()), profileBytes());
}

// Qt's own words in the user's language: under German the question's buttons are "Ja" and
// "Nein", and the key J answers yes (under English it answers nothing).
void TestEndToEnd::qtSpeaksTheUsersLanguage()
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_de.qm"_s))
        QSKIP("Qt's translations are not installed (tools/setup.sh installs "
              "qt6-translations-l10n)");
    QByteArray text;
    while (text.size() < 200)
        text += "[Settings]\nScreen=640x480\nSound=On\nMusic=Off\n";
    QVERIFY(writeAll(profilePath(), text));
    STEP(startEditor({}, {u"LANG=de_DE.UTF-8"_s, u"LANGUAGE="_s, u"LC_ALL="_s,
                          u"LC_MESSAGES="_s}));
    STEP(answerMessage(u"Return"_s, u"the file that is no profile"_s));
    STEP(findWindow());
    STEP(waitForFrame(Frame::EditorPanel, 10000));
    STEP(clickAt(kSpdBtnRankR.center()));
    QTest::qWait(150);
    STEP(clickAt(kBitBtnSave.center()));
    STEP(answerMessage(u"j"_s, u"the question before Save, answered Ja"_s));
    QTRY_VERIFY2_WITH_TIMEOUT(readAll(profilePath()) != text, "Ja did not save", 5000);
}

void TestEndToEnd::gameWritesWhileTheEditorIsOpen_data()
{
    QTest::addColumn<bool>("edit");       // the user sets mission 7 to gold first
    QTest::addColumn<bool>("renamedOver"); // the game writes a new file and renames it over
    QTest::addColumn<bool>("otherPilot"); // the game puts another pilot into the slot
    QTest::newRow("edit, then the game writes; Save merges") << true << false << false;
    QTest::newRow("no edit, the game renames a new file over it") << false << true << false;
    QTest::newRow("edit, then another pilot lands in the slot") << true << false << true;
}

// The game, a process of its own, writes the shown profile after a mission: rank 9, every
// passcode, gold in chapter 1 mission 1. The window shows it; Save writes the user's medal onto
// it and keeps the game's file as the backup; a file that holds another pilot by then is not
// written at all.
void TestEndToEnd::gameWritesWhileTheEditorIsOpen()
{
    QFETCH(bool, edit);
    QFETCH(bool, renamedOver);
    QFETCH(bool, otherPilot);
    const QByteArray before = profileBytes();
    STEP(startToTheEditorPanel());
    if (edit) {
        STEP(clickAt(awardCell(2, 1).center())); // mission 7: silver becomes gold
        STEP(waitForMedal(2, 1, m_gold, u"the user's click"_s));
    }
    QByteArray byGame = before;
    byGame[49] = 9;
    for (int i = 156; i < 160; ++i)
        byGame[i] = char(0xFF);
    byGame[160] = char(quint8(byGame[160]) | 0x07);
    byGame[83] = char(quint8(byGame[83]) | 0x03);
    byGame[190] = char(~byGame[190]); // the game's own bytes past the editor's
    if (otherPilot)
        byGame.replace(4, 19, QByteArray("Tamsin Vey").leftJustified(19, '\0'));
    STEP(gameWrites(byGame, renamedOver));
    if (!otherPilot)
        STEP(waitForMedal(0, 0, m_gold, u"what the game wrote"_s));
    else
        QTest::qWait(1000);

    STEP(clickAt(kBitBtnSave.center()));
    const QString backup = QFileInfo(profilePath()).path() + u"/Player_01.prv"_s;
    if (otherPilot) {
        STEP(answerMessage(u"Return"_s, u"Save into another pilot's file"_s));
        QCOMPARE(readAll(profilePath()), byGame);
        QVERIFY(!QFile::exists(backup));
        return;
    }
    QByteArray expected = byGame;
    if (edit)
        expected[84] = char((quint8(expected[84]) & 0x3F) | (3 << 6));
    if (edit)
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(backup), "Save made no backup within 10 s", 10000);
    else
        QTest::qWait(1000); // nothing to change: Save writes nothing
    const QByteArray after = readAll(profilePath());
    CHECK(after == expected, u"the saved profile differs from the expected one:\n%1"_s.arg(
                                 byteDifferences(expected, after)));
    if (edit)
        QCOMPARE(readAll(backup), byGame);
    else
        QVERIFY(!QFile::exists(backup));
    QCOMPARE(editorWindows(), QStringList{QString::number(m_windowId)}); // and no message
}

// Two quick clicks on SAVE after one edit: the second has nothing to change, so the backup
// still holds the profile as it was before the edit.
void TestEndToEnd::doubleClickOnSaveKeepsTheBackup()
{
    const QByteArray before = profileBytes();
    STEP(startToTheEditorPanel());
    STEP(clickAt(kSpdBtnRankR.center()));
    QTest::qWait(150);
    STEP(moveTo(kBitBtnSave.center()));
    QVERIFY(xdotool({u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"60"_s, u"1"_s}).ok);
    const QString backup = QFileInfo(profilePath()).path() + u"/Player_01.prv"_s;
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(backup), "Save made no backup within 10 s", 10000);
    QTest::qWait(500);
    QCOMPARE(quint8(readAll(profilePath())[49]), quint8(before[49] + 1));
    const QByteArray kept = readAll(backup);
    CHECK(kept == before,
          u"the backup differs from the profile before the edit:\n%1"_s.arg(
              byteDifferences(before, kept)));
}

// A text file under the profile's name: the editor says it does not look like a profile, and
// SAVE asks before writing into it; No (the default) leaves the file as it was.
void TestEndToEnd::fileThatIsNoProfileAsksBeforeSave()
{
    QByteArray text;
    while (text.size() < 200)
        text += "[Settings]\nScreen=640x480\nSound=On\nMusic=Off\n";
    QVERIFY(writeAll(profilePath(), text));
    // Named on the command line, it is read before the window is first shown; its notice comes
    // once the editor's window is there, not over an empty screen before it.
    STEP(startEditor({profilePath()}));
    QStringList sizes;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000 && m_editor->state() == QProcess::Running) {
        sizes.clear();
        for (const QString &id : editorWindows()) {
            const QRect at = windowGeometry(id);
            sizes << u"%1x%2"_s.arg(at.width()).arg(at.height());
        }
        if (sizes.size() > 1 || (sizes.size() == 1 && sizes.first() != u"400x300"_s))
            break;
        QTest::qWait(50);
    }
    CHECK(sizes.size() == 2 && sizes.contains(u"400x300"_s),
          u"the notice did not show beside the editor's window: %1"_s.arg(sizes.join(u", "_s)));
    STEP(answerMessage(u"Return"_s, u"the file that is no profile"_s));
    STEP(findWindow());
    STEP(waitForFrame(Frame::EditorPanel, 10000));
    STEP(clickAt(kSpdBtnRankR.center()));
    QTest::qWait(150);
    STEP(clickAt(kBitBtnSave.center()));
    STEP(answerMessage(u"Return"_s, u"the question before Save"_s));
    QTest::qWait(300);
    QCOMPARE(readAll(profilePath()), text);
    QVERIFY(!QFile::exists(QFileInfo(profilePath()).path() + u"/Player_01.prv"_s));
}

// Real keys alone: Tab until the award grid shows its focus on the first cell, + for the next
// medal, Ctrl+S to save.
void TestEndToEnd::keyboardAloneEditsAndSaves()
{
    const QByteArray before = profileBytes();
    STEP(startToTheEditorPanel());
    // The window has the keyboard, as a desktop gives it a window that was clicked or
    // switched to (without a window manager nobody else does).
    QVERIFY(xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(m_windowId)}).ok);
    constexpr QRgb kRed = qRgb(255, 0, 0);
    bool focused = false;
    for (int tab = 0; tab < 40 && !focused; ++tab) {
        QVERIFY(xdotool({u"key"_s, u"Tab"_s}).ok);
        QTest::qWait(60);
        focused = outlineShare(grabWindow(), awardCell(0, 0), kRed) > 0.9;
    }
    CHECK(focused, u"Tab never brought the focus to the award grid (%1)"_s.arg(
                       screenshot(grabWindow(), u"tab"_s)));
    QVERIFY(xdotool({u"key"_s, u"plus"_s}).ok);
    STEP(waitForMedal(0, 0, m_gold, u"+ on the first cell"_s));
    QVERIFY(xdotool({u"key"_s, u"ctrl+s"_s}).ok);
    const QString backup = QFileInfo(profilePath()).path() + u"/Player_01.prv"_s;
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(backup), "Ctrl+S made no backup within 10 s", 10000);
    QByteArray expected = before;
    expected[83] = char(quint8(expected[83]) | 0x03); // mission 1.1: silver became gold
    const QByteArray after = readAll(profilePath());
    CHECK(after == expected, u"the saved profile differs from the expected one:\n%1"_s.arg(
                                 byteDifferences(expected, after)));
}

QRect TestEndToEnd::changedOutsideStatusLine(const QImage &look, const QImage &shown) const
{
    QRect changed;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x)
            if (!kShpHint.contains(x, y) && look.pixel(x, y) != shown.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

QImage TestEndToEnd::restingLook()
{
    moveTo(kLblName.center());
    QTest::qWait(300);
    return grabWindow();
}

// The window's class and icon name, which task switchers and window lists show.
void TestEndToEnd::windowClassAndIconName()
{
    STEP(startToTheEditorPanel());
    QCOMPARE(windowProperty(m_windowId, "WM_CLASS"), QByteArray("veltrix\0Veltrix\0", 16));
    QCOMPARE(windowProperty(m_windowId, "_NET_WM_ICON_NAME"), QByteArray("Veltrix 2.0"));
}

// Activating the window with the mouse gives no control the focus and draws no focus mark, so a
// Space does nothing; the first Tab then goes to OPEN, and only that shows a mark.
void TestEndToEnd::mouseActivationGivesNoControlTheFocus()
{
    STEP(startToTheEditorPanel());
    const QImage look = restingLook();
    STEP(clickAt(kLblName.center()));
    QVERIFY(xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(m_windowId)}).ok);
    QTest::qWait(300);
    QRect changed = changedOutsideStatusLine(look, grabWindow());
    CHECK(changed.isEmpty(), u"a click drew at %1 (%2)"_s.arg(
                                 QDebug::toString(changed), screenshot(grabWindow(), u"click"_s)));
    QVERIFY(xdotool({u"key"_s, u"space"_s}).ok);
    QTest::qWait(300);
    changed = changedOutsideStatusLine(look, grabWindow());
    CHECK(changed.isEmpty(), u"Space changed %1 (%2)"_s.arg(QDebug::toString(changed),
                                                            screenshot(grabWindow(), u"space"_s)));
    QVERIFY(xdotool({u"key"_s, u"Tab"_s}).ok);
    QTRY_VERIFY_WITH_TIMEOUT(!changedOutsideStatusLine(look, grabWindow()).isEmpty(), 3000);
    const QRect open = onPanel(2, 2, 58, 29);
    changed = changedOutsideStatusLine(look, grabWindow());
    CHECK(open.contains(changed),
          u"the first Tab drew at %1, not on OPEN (%2)"_s.arg(QDebug::toString(changed),
                                                              screenshot(grabWindow(), u"tab"_s)));
}

// A click on a push button leaves it looking as it did before: CODES clicked twice (back to the
// award view) shows no focus rectangle.
void TestEndToEnd::clickOnAButtonLeavesNoFocusRectangle()
{
    STEP(startToTheEditorPanel());
    const QImage look = restingLook();
    const QPoint codes = onPanel(175, 2, 58, 29).center();
    for (int i = 0; i < 2; ++i) {
        STEP(clickAt(codes));
        QTest::qWait(300);
    }
    const QImage after = restingLook();
    const QRect changed = changedOutsideStatusLine(look, after);
    CHECK(changed.isEmpty(), u"the clicked button drew at %1 (%2)"_s.arg(
                                 QDebug::toString(changed), screenshot(after, u"after"_s)));
}

// Another program holds the profile's lock (flock(1) here, as veltrix-cli would) when SAVE is
// pressed: the window says that it waits, and goes on answering the pointer and painting; the
// save goes through once the lock is let go.
void TestEndToEnd::saveWaitsForTheLockWithoutFreezing()
{
    const QString flock = QStandardPaths::findExecutable(u"flock"_s);
    if (flock.isEmpty())
        QSKIP("flock(1) of util-linux is not installed");
    const QByteArray before = profileBytes();
    STEP(startToTheEditorPanel());
    QProcess holder;
    holder.start(flock, {profilePath(), u"-c"_s, u"read line"_s});
    QVERIFY(holder.waitForStarted(10000));
    const auto held = [&] {
        const int fd = ::open(QFile::encodeName(profilePath()).constData(), O_RDONLY | O_CLOEXEC);
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return taken;
    };
    QTRY_VERIFY_WITH_TIMEOUT(held(), 10000);

    STEP(clickAt(kSpdBtnRankR.center()));
    QTest::qWait(150);
    STEP(clickAt(kBitBtnSave.center()));
    STEP(expectStatusLine(u" Saving waits for another program to let go"_s,
                          u"while another program holds the lock"_s));
    STEP(clickAt(awardCell(2, 1).center())); // mission 7: silver becomes gold, on the screen
    STEP(waitForMedal(2, 1, m_gold, u"a click while the save waits"_s));
    CHECK(readAll(profilePath()) == before, u"the profile was written under another's lock"_s);

    holder.write("\n");
    QVERIFY(holder.waitForFinished(10000));
    const QString backup = QFileInfo(profilePath()).path() + u"/Player_01.prv"_s;
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(backup), "the save did not follow the lock", 15000);
    QByteArray expected = before;
    expected[49] = char(before[49] + 1); // the medal came after SAVE: shown, not saved
    const QByteArray after = readAll(profilePath());
    CHECK(after == expected, u"the saved profile differs from the expected one:\n%1"_s.arg(
                                 byteDifferences(expected, after)));
    QCOMPARE(readAll(backup), before);
    QCOMPARE(editorWindows(), QStringList{QString::number(m_windowId)}); // and no message
}

// The user steps to a profile that the game has just emptied and is writing anew (another
// process): no message meanwhile, and the profile is shown once it is whole.
void TestEndToEnd::profileBeingWrittenWhenSteppedTo()
{
    const QString second = QFileInfo(profilePath()).path() + u"/Player_02.sav"_s;
    QVERIFY(writeAll(second, QByteArray()));
    STEP(startToTheEditorPanel());
    QByteArray whole = profileBytes();
    whole[83] = char(quint8(whole[83]) | 0x03); // gold in chapter 1 mission 1
    const QString written = fixturePath(u"by-the-game.sav"_s);
    QVERIFY(writeAll(written, whole));
    // The game, a process of its own, finishes its write when the test says so.
    QProcess game;
    game.start(u"/bin/sh"_s, {u"-c"_s, u"read line && cp \"$1\" \"$2\""_s, u"game"_s, written, second});
    QVERIFY(game.waitForStarted(10000));
    STEP(clickAt(kSpdBtnNameR.center()));
    // Meanwhile the editor waits, and says nothing of a broken file.
    QElapsedTimer meanwhile;
    meanwhile.start();
    while (meanwhile.elapsed() < 1500) {
        CHECK(editorWindows().size() == 1,
              u"a message while the game writes the profile (%1)"_s.arg(
                  screenshot(grabScreen(QRect(QPoint(0, 0), kScreenSize)), u"message"_s)));
        QTest::qWait(50);
    }
    game.write("\n");
    QVERIFY(game.waitForFinished(10000));
    QCOMPARE(game.exitCode(), 0);
    STEP(waitForMedal(0, 0, m_gold, u"the profile once the game wrote it"_s));
    QCOMPARE(editorWindows(), QStringList{QString::number(m_windowId)}); // and no message
}

int main(int argc, char *argv[])
{
    TestSession session;
    if (const int status = session.start(kOutput + u"/xvfb.log"_s))
        return status;

    // VELTRIX_E2E_WINDOW_MANAGER=openbox: the same tests on a desktop with a window manager,
    // which reparents the editor's window and takes the keyboard focus its own way.
    QProcess windowManager;
    if (const int failed = startWindowManager(windowManager))
        return failed;

    QGuiApplication app(argc, argv);
    TestEndToEnd test;
    const int status = QTest::qExec(&test, argc, argv);
    stopWindowManager(windowManager);
    return status;
}

#include "tst_endtoend.moc"
