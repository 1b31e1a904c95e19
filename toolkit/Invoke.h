#pragma once

// The error boundary: every handler of a control runs through it, and what it throws is reported.

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace toolkit {

// Hands an error message to the application's default error handler (Application). Inside a
// paint event the report waits until the paint has ended, so that no message box opens while
// a painter is active.
void reportError(const QString &message);

namespace detail {
template<typename Handler> inline constexpr bool canBeEmpty = false;
template<typename Signature> inline constexpr bool canBeEmpty<std::function<Signature>> = true;
} // namespace detail

// The error boundary. Every handler of a control runs through here: an exception it throws is
// caught and reported, and never reaches Qt's event loop. Takes any callable; an empty
// std::function is no handler and succeeds. Returns false when the handler threw.
template<typename Handler, typename... Args>
requires std::invocable<const Handler &, Args...>
bool callHandler(const Handler &handler, Args &&...args)
{
    if constexpr (detail::canBeEmpty<Handler>) {
        if (!handler)
            return true;
    }
    try {
        std::invoke(handler, std::forward<Args>(args)...);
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
