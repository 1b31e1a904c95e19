// The AT-SPI signal of a changed name or description, sent on the accessibility bus connection
// that Qt's bridge opened, in the form its own signals have.

#include "toolkit/AtSpiEvents.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace toolkit {

namespace {

// Qt's bridge names its connection so, and its objects' paths so.
const QString kConnection = u"a11y"_s;
const QString kPathPrefix = u"/org/a11y/atspi/accessible/"_s;

// The application that sends the signal, as every AT-SPI event names it: (service, path).
struct ObjectReference
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace toolkit

Q_DECLARE_METATYPE(toolkit::ObjectReference)

namespace toolkit {

bool sendTextChange(QAccessibleInterface *iface, QAccessible::Text which)
{
    if (!iface || !iface->isValid() || !QAccessible::isActive())
        return false;
    const QDBusConnection bus(kConnection);
    if (!bus.isConnected())
        return false;
    static const QMetaType registered = qDBusRegisterMetaType<ObjectReference>();
    (void)registered;
    const QString path = kPathPrefix + QString::number(QAccessible::uniqueId(iface));
    const QString property =
        which == QAccessible::Name ? u"accessible-name"_s : u"accessible-description"_s;
    QDBusMessage signal =
        QDBusMessage::createSignal(path, u"org.a11y.atspi.Event.Object"_s, u"PropertyChange"_s);
    signal.setArguments({property, 0, 0, QVariant::fromValue(QDBusVariant(iface->text(which))),
                         QVariant::fromValue(ObjectReference{
                             bus.baseService(), QDBusObjectPath(kPathPrefix + u"root"_s)})});
    return bus.send(signal);
}

} // namespace toolkit
