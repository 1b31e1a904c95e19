#pragma once

// A real TFrmMain on the offscreen platform (built as its WindowProbe), with the outside world
// replaced: the registry
// names a folder in a temporary directory, no folder is taken for a VirtualStore copy unless a
// test says where, errors and notices are recorded instead of shown, questions are recorded and
// answered from a list (No when it is empty), the web opener and the quit are recorded.

#include "TestFiles.h"
#include "probe/WindowProbe.h"
#include "profile/ProfileLayout.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace fixture {

using namespace Qt::StringLiterals;

// The bytes of a profile file: `size` bytes of a fixed pattern with the fields of `p` and the
// name put in.
inline QByteArray profileBytes(const veltrix::PlayerProfile &p, const QByteArray &name,
                               int size = 161)
{
    const int full = std::max(size, int(veltrix::layout::kMinimumSize));
    QByteArray bytes(full, '\0');
    for (int i = 0; i < full; ++i)
        bytes[i] = char((i * 29 + 3) & 0xFF);
    bytes.replace(4, 19, name.leftJustified(19, ' ', true));
    auto *data = reinterpret_cast<std::uint8_t *>(bytes.data());
    veltrix::encodeProfile(p, std::span<std::uint8_t, veltrix::layout::kMinimumSize>(
                                  data, veltrix::layout::kMinimumSize));
    return bytes.left(size);
}

using testfiles::readFile;
using testfiles::writeFile;

class Window
{
public:
    Window()
    {
        QFont::insertSubstitution(u"MS Sans Serif"_s, u"Liberation Sans"_s);
        app.setErrorReporter([this](const QString &message) { errors << message; });
        app.setNoticeReporter([this](const QString &message) { notices << message; });
        app.setAsker([this](const QString &question) {
            questions << question;
            return !answers.isEmpty() && answers.takeFirst();
        });
        app.setQuitAction([this] { ++quits; });
        installPath = dir.path();
        QDir(dir.path()).mkpath(u"PlayerProfiles"_s);
    }

    ~Window()
    {
        // A search still waiting must end before the window can go; a quit still queued must
        // reach this fixture's recorder, not end the test program.
        if (registryGate)
            registryGate->release(1000);
        w.reset();
        QCoreApplication::processEvents();
    }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // The profile folder the registry leads to, in the system's own spelling (as the
    // program builds it from the registry's install path).
    QString folder() const { return QDir::toNativeSeparators(dir.filePath(u"PlayerProfiles"_s)); }
    QString file(const QString &name) const { return folder() + QDir::separator() + name; }

    void addProfile(const QString &name, const veltrix::PlayerProfile &p,
                    const QByteArray &pilot = "Pilot", int size = 161)
    {
        writeFile(file(name), profileBytes(p, pilot, size));
    }

    // Builds the window; `show` also runs FormShow and waits for its search (finding and
    // loading the profiles).
    WindowProbe &create(bool show = true)
    {
        FrmMainServices services;
        services.registry = [this](const std::string &key, const std::string &value) {
            ++registryReads;
            if (onRegistryRead)
                onRegistryRead();
            if (wineSearch)
                return veltrix::readMachineString(key, value, *wineSearch);
            if (registryGate)
                (void)registryGate->tryAcquire(1, 5000); // a window that waits fails, not hangs
            if (registryTypeError)
                throw veltrix::RegistryTypeError("Software\\Test", "Install Path", "REG_DWORD",
                                                 "fixture");
            veltrix::RegistryLookup found;
            found.keyFound = installPath.has_value();
            // The registry holds a Windows path with backslashes.
            if (installPath)
                found.value = QDir::toNativeSeparators(*installPath).toStdString();
            found.source = "fixture";
            return found;
        };
        services.virtualStore = virtualStore;
        services.waiting = waiting;
        services.openUrl = [this](const QString &address) { opened << address; };
        w = std::make_unique<WindowProbe>(std::move(services));
        if (show) {
            w->show();
            if (!QTest::qWaitForWindowExposed(w.get()))
                throw std::runtime_error("the window was not exposed");
            if (!registryGate && !QTest::qWaitFor([this] { return !w->searching(); }))
                throw std::runtime_error("the start-up search did not end");
            // A real window system activates a shown window later, and with it the focus
            // (which the pictures show): the tests start from the active window.
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w.get()))
                throw std::runtime_error("the window did not become active");
        }
        return *w;
    }

    // The usual start: the window shown, with the profile Player_01.sav in the folder when one
    // is given, and the intro run to its end.
    WindowProbe &showEditor()
    {
        create();
        finishIntro();
        return *w;
    }
    WindowProbe &showEditor(const veltrix::PlayerProfile &p)
    {
        addProfile(u"Player_01.sav"_s, p);
        return showEditor();
    }

    // The same, started on the files named as on the command line in place of the folder.
    WindowProbe &showEditorOn(const std::vector<std::string> &files)
    {
        create(false);
        w->setStartupFiles(files);
        w->show();
        finishIntro();
        return *w;
    }

    // Runs the intro to its end at once: the ticks that show the editor panel.
    void finishIntro()
    {
        while (w->TmrIntro->enabled())
            w->TmrIntro->onTimer(w->TmrIntro);
    }

    // What the window holds, and its handlers as the controls' events call them.
    const veltrix::PlayerProfile &playerProfile() const { return w->playerProfile(); }
    const std::string &profileFolder() const { return w->profileFolder(); }
    int introLeftX() const { return w->introLeftX(); }
    int introRightX() const { return w->introRightX(); }
    bool introOpening() const { return w->introOpening(); }
    toolkit::Image *itemPicture(std::size_t flag) const { return w->itemPicture(flag); }
    void loadProfile() const { w->LoadProfile(); }
    void openFiles(const std::vector<std::string> &files) const { w->openFiles(files); }
    void bitBtnCreditsClick() const { w->BitBtnCredits->onClick(w->BitBtnCredits); }
    void strGridAwardMouseMove(int x, int y) const
    {
        w->StrGridAward->onMouseMove(w->StrGridAward, x, y);
    }
    void strGridCodeMouseMove(int x, int y) const
    {
        w->StrGridCode->onMouseMove(w->StrGridCode, x, y);
    }

    QTemporaryDir dir;
    toolkit::Application app;
    std::optional<QString> installPath;
    // Nothing is redirected unless a test says where.
    veltrix::VirtualStoreEnvironment virtualStore;
    bool registryTypeError = false;
    // When set, the registry is read as the program reads it, in the prefixes of this home.
    std::optional<veltrix::RegistryEnvironment> wineSearch;
    // A file being written is waited for more briefly than by the program, so that the many
    // tests of broken files stay quick; the tests of the wait itself set their own.
    veltrix::Waiting waiting = [] {
        veltrix::Waiting brief;
        brief.settle = std::chrono::milliseconds(600);
        return brief;
    }();
    std::atomic<int> registryReads = 0;
    // When set, each registry look-up waits for a release of it (on the search thread).
    std::unique_ptr<QSemaphore> registryGate;
    // When set, runs at each registry look-up, on the thread that looks it up.
    std::function<void()> onRegistryRead;
    QStringList errors;
    QStringList notices;
    QStringList questions;
    QList<bool> answers;
    QStringList opened;
    int quits = 0;
    std::unique_ptr<WindowProbe> w;
};

// A new fixture in `f`, the old one gone first (one application object at a time), with the
// profile Player_01.sav holding `bytes`; returns that file's path.
inline QString renewWithProfile(std::unique_ptr<Window> &f, const QByteArray &bytes)
{
    f.reset();
    f = std::make_unique<Window>();
    const QString path = f->file(u"Player_01.sav"_s);
    writeFile(path, bytes);
    return path;
}

// A double click as the window system delivers it: press, release, double-click press, release.
// (QTest's widget overload sends the double-click event alone.)
inline void doubleClick(QWidget *widget, Qt::MouseButton button, QPoint pos = {})
{
    if (pos.isNull())
        pos = widget->rect().center();
    QTest::mouseDClick(widget->window()->windowHandle(), button, {},
                       widget->mapTo(widget->window(), pos));
}

// The pointer moved over `widget` as the window system reports it, at once. (QTest's widget
// overload moves the system's cursor instead, whose event arrives later or not at all on a
// real window system.) What the window system has still to deliver goes first: Windows tells a
// window just shown or changed of the real cursor over it, and that report must not come after
// this one.
inline void movePointer(QWidget *widget, QPoint pos = {})
{
    if (pos.isNull())
        pos = widget->rect().center();
    QCoreApplication::processEvents();
    QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), pos));
}

// What the window shows, as a picture to compare with another. The window never erases its
// background, and the raised border leaves its top-right and bottom-left pixels to whatever was
// there before; QWidget::grab() would give them the fresh pixmap's uninitialised memory (all
// zero on Linux, anything on Windows). Rendered over a fixed colour, they are the same in every
// picture.
inline QImage shot(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// A point of the window's client area for a point of the editor panel.
inline QPoint onPanel(int x, int y)
{
    return {x + 2, y + 2};
}

} // namespace fixture
