// A start without a display told in one plain line: no DISPLAY or WAYLAND_DISPLAY, or a
// platform plugin Qt cannot start, ends with status 1 instead of Qt's abort.

#include "app/DisplayCheck.h"

#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace veltrix {

QString missingDisplay(const EnvironmentLookup &env)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(env);
    return {}; // the desktop is always there
#else
    if (!env("DISPLAY").isEmpty() || !env("WAYLAND_DISPLAY").isEmpty() ||
        !env("QT_QPA_PLATFORM").isEmpty())
        return {};
    return QStringLiteral("no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
                          "not set): start it from a desktop session, or use veltrix-cli");
#endif
}

QString missingDisplay()
{
    return missingDisplay([](const char *name) { return qEnvironmentVariable(name); });
}

namespace {

struct HeldBack
{
    QtMsgType type;
    QString category;
    QString text;
};

QString guardedProgram;
// The platform's warnings; the first one says why, e.g. "could not connect to display :5".
QList<HeldBack> heldBack;
QtMessageHandler previousHandler = nullptr;

void pass(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void platformFailureHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const bool fromPlatform = context.category && qstrncmp(context.category, "qt.qpa", 6) == 0;
    if (type == QtFatalMsg) {
        const QString reason =
            (heldBack.isEmpty() ? text : heldBack.first().text).section(u'\n', 0, 0);
        std::fprintf(stderr, "%s: cannot open the display (%s)\n", qPrintable(guardedProgram),
                     qPrintable(reason));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (fromPlatform) {
        heldBack.append({type, QString::fromUtf8(context.category), text});
        return;
    }
    pass(type, context, text);
}

} // namespace

PlatformFailureGuard::PlatformFailureGuard(QString program)
{
    guardedProgram = std::move(program);
    heldBack.clear();
    previousHandler = qInstallMessageHandler(platformFailureHandler);
}

PlatformFailureGuard::~PlatformFailureGuard()
{
    qInstallMessageHandler(previousHandler);
    // The start went on: the warnings were not the prelude of a failure after all.
    for (const HeldBack &m : std::as_const(heldBack)) {
        const QByteArray category = m.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        pass(m.type, context, m.text);
    }
    heldBack.clear();
}

} // namespace veltrix
