#pragma once

// The toolkit's application object: the program's title and icon, its error, notice and question
// handlers, and the hint under the pointer.

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <optional>

namespace toolkit {

// The application object of the window toolkit: title, icon, the default error handler and
// the current hint. A helper beside the QApplication, made once by the
// program (or by a test) after the QApplication exists.
//
// The current hint is worked out anew each time the event loop is about to wait (after every
// mouse move, timer tick or other message, never while idle), from the control under the
// pointer: see controlAt() and hintOf() in HintLookup.h.
class Application : public QObject
{
    Q_OBJECT

public:
    using ErrorReporter = std::function<void(const QString &message)>;
    using Asker = std::function<bool(const QString &question)>;
    using QuitAction = std::function<void()>;

    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // The one instance, or nullptr when none exists.
    static Application *instance();

    QString title() const { return m_title; }
    // Also the application display name.
    void setTitle(const QString &title);
    QIcon icon() const { return m_icon; }
    // Also the default icon of every window.
    void setIcon(const QIcon &icon);

    // The default error handler: a critical message box titled with the title. Tests install
    // a reporter that records the message instead; an empty reporter restores the box.
    void setErrorReporter(ErrorReporter reporter);
    void showError(const QString &message);
    // Closes the error's message box that is open (its file has become whole since, say); with
    // a reporter installed, tells the withdrawer instead.
    void withdrawError();
    void setErrorWithdrawer(std::function<void()> withdrawer);
    // A notice that asks for nothing: an information message box titled with the title. Tests
    // install a reporter that records it instead.
    void setNoticeReporter(ErrorReporter reporter);
    void showNotice(const QString &message);
    // A question answered Yes (true) or No, No being the default: a message box titled with the
    // title. Tests install an asker that answers instead.
    void setAsker(Asker asker);
    [[nodiscard]] bool ask(const QString &question);

    // The current hint: the long part of the hint of the control under the pointer.
    QString hint() const { return m_hint; }
    // Runs onHint when the text differs from the current hint.
    void setHint(const QString &hint);
    // Runs whenever the current hint changes; the sender is this object.
    std::function<void(QObject *sender)> onHint;

    // One pass of the hint tracking: for where the pointer was last seen, in the coordinates of
    // the window it was seen over (a window manager that reparents a window, and Wayland, leave
    // global positions unreliable or unknown); or for a given global point. A hint the keyboard
    // brought (followFocus) stays until the pointer reaches another hint.
    void updateHint();
    void updateHintAt(const QPoint &global);
    // The keyboard moved the focus, or within the focused control: the next pass shows the hint
    // of the control that has the focus. Tab does this by itself.
    void followFocus();
    // Passes of the hint tracking so far (to show that idle costs nothing).
    quint64 hintPasses() const { return m_hintPasses; }

    // Ends the event loop after the events already queued, without asking any window to
    // close (QCoreApplication::quit would send close requests that a window may refuse).
    // Tests replace the action so that their own event loops keep running.
    static void postQuit();
    void setQuitAction(QuitAction action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool focusFilter(QObject *watched, QEvent *event);
    void runQuit();

    QString m_title;
    QIcon m_icon;
    ErrorReporter m_reporter;
    std::function<void()> m_withdrawer;
    QPointer<QWidget> m_errorBox; // the error's message box while it is open
    ErrorReporter m_noticeReporter;
    Asker m_asker;
    QuitAction m_quit;
    QString m_hint;
    quint64 m_hintPasses = 0;
    std::optional<QString> m_pointerHint; // the pointer's hint at the last pass
    bool m_focusMoved = false;            // the keyboard moved since the last pass
    QPointer<QWindow> m_pointerWindow;    // the window the pointer was last seen over,
    QPoint m_pointer;                     // where in it,
    bool m_pointerInside = false;         // and whether it is still there
};

} // namespace toolkit
