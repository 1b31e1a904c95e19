#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace toolkit {

// Hands an error message to the application's default error handler (Application). Inside a
// paint event the report waits until the paint has ended, so that no message box opens while
// a painter is active.
void reportError(const QString &message);

// The error boundary. Every handler of a control runs through here: an exception it throws is
// caught and reported, and never reaches Qt's event loop. Returns false when the handler threw.
// Call it as toolkit::invoke: with a std::function argument, lookup also finds std::invoke.
template<typename... Params, typename... Args>
bool invoke(const std::function<void(Params...)> &handler, Args &&...args)
{
    if (!handler)
        return true;
    try {
        handler(std::forward<Args>(args)...);
        return true;
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        reportError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

// Marks the extent of a paint event for reportError.
class PaintScope
{
public:
    PaintScope();
    ~PaintScope();
    PaintScope(const PaintScope &) = delete;
    PaintScope &operator=(const PaintScope &) = delete;

    static bool painting();
};

} // namespace toolkit
