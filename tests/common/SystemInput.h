#pragma once

// Keys as the user presses them, for what the window system itself does with them.

#include <QTest>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace systeminput {

// Alt+F4 to the active window. Windows makes it a close request by itself (the key goes to the
// system's default handling, which sends WM_CLOSE), so the keys go in through SendInput and
// the request arrives later. Elsewhere, without a window manager, the key reaches the window.
inline void pressAltF4(QWidget *window)
{
#ifdef Q_OS_WIN
    Q_UNUSED(window);
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    ::SendInput(4, keys, sizeof(INPUT));
#else
    QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
#endif
}

} // namespace systeminput
