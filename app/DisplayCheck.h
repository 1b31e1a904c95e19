#pragma once

// Telling a start without a display in one plain line, before and while Qt starts.

#include <QString>

#include <functional>

namespace veltrix {

// The window needs a display. Without one Qt aborts with a message about platform plugins and
// leaves a core dump; these two say so in one plain line and end with status 1 instead.

using EnvironmentLookup = std::function<QString(const char *name)>;

// Empty when a start can be tried (DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM
// names a platform; always on Windows); otherwise the line to print.
QString missingDisplay(const EnvironmentLookup &env);
QString missingDisplay();

// While it lives, a fatal message from Qt (no platform plugin could be started, e.g. DISPLAY
// names a server that is not there) prints one line with Qt's reason and exits with status 1;
// the platform's messages that lead to it are held back, and shown if the start goes on.
class PlatformFailureGuard
{
public:
    explicit PlatformFailureGuard(QString program);
    ~PlatformFailureGuard();
    PlatformFailureGuard(const PlatformFailureGuard &) = delete;
    PlatformFailureGuard &operator=(const PlatformFailureGuard &) = delete;
};

} // namespace veltrix
