// The program ends when another program destroys its window on the X server.

#include "app/WindowGone.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdint>
#include <cstring>

namespace {

// The X protocol's DestroyNotify event as the xcb platform hands it over: a 32-byte event
// whose code (the low 7 bits of its first byte) is 17, naming the destroyed window at offset 8.
constexpr std::uint8_t kDestroyNotify = 17;
constexpr std::size_t kDestroyedWindowOffset = 8;

class DestroyWatch : public QAbstractNativeEventFilter
{
public:
    explicit DestroyWatch(std::uint32_t window) : m_window(window) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto *bytes = static_cast<const std::uint8_t *>(message);
        if ((bytes[0] & 0x7F) != kDestroyNotify)
            return false;
        std::uint32_t destroyed = 0;
        std::memcpy(&destroyed, bytes + kDestroyedWindowOffset, sizeof destroyed);
        if (destroyed == m_window)
            QCoreApplication::exit(0); // not quit(): that asks the window to close first
        return false;
    }

private:
    std::uint32_t m_window;
};

} // namespace

void quitWhenWindowDestroyed(QWidget &window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    static DestroyWatch *watch = nullptr; // one window, for the program's whole life
    if (!watch) {
        watch = new DestroyWatch(static_cast<std::uint32_t>(window.winId()));
        QCoreApplication::instance()->installNativeEventFilter(watch);
    }
}
