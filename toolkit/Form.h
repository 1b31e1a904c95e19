#pragma once

// The Form: the program's one borderless top-level window, of a fixed client size.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

namespace toolkit {

// The program's one top-level window: no title bar, frame or border icons, a fixed client
// size, centred on the screen when first shown. It never erases its background: it paints
// only what onPaint paints, and whatever was on screen stays where nothing paints.
class Form : public QWidget
{
    Q_OBJECT

public:
    // None refuses the close request (the window stays); Free closes the window and ends
    // the application.
    enum class CloseAction
    {
        None,
        Free
    };

    explicit Form(QWidget *parent = nullptr, const QString &name = {});

    QColor color() const { return m_color; }
    // The window's colour, also the painter's brush in onPaint.
    void setColor(const QColor &color);
    void setClientSize(int width, int height);
    // The order in which Tab and Shift+Tab go through the controls, round and round; those
    // that cannot take the focus at the moment (disabled, hidden) are passed over. Empty: Qt's
    // own focus chain.
    void setTabOrderList(const QList<QWidget *> &controls);
    // Whether the controls show the keyboard focus: from the first key pressed in the window
    // on (not a modifier alone, as Alt+Tab to the window is not yet using it). Until then the
    // window itself holds the focus, so that activating it gives the focus to no control, and
    // the first Tab goes to the first control of the tab order.
    bool showsFocusCues() const { return m_focusCues; }

    // Once, the first time the window is shown, before it appears on the screen.
    std::function<void(QObject *sender)> onShow;
    // Each close request: close(), the window system's close (window manager, Alt+F4). The
    // action starts as Free; a handler that throws refuses the close.
    std::function<void(QObject *sender, CloseAction &action)> onClose;
    std::function<void(QObject *sender, QPainter &painter)> onPaint;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centreOnScreen();

    QList<QPointer<QWidget>> m_tabOrder;
    QColor m_color = Qt::black;
    bool m_shown = false;
    bool m_focusCues = false;
};

} // namespace toolkit
