// The program-wide table of numbered cursors, the arrow for a number that holds none.

#include "toolkit/Screen.h"

#include <QCoreApplication>
#include <QHash>

namespace toolkit {

namespace {
QHash<int, QCursor> &table()
{
    static QHash<int, QCursor> cursors;
    static const bool cleared = [] {
        // Cursors hold pictures: let them go while the application still exists.
        qAddPostRoutine([] { table().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return cursors;
}
} // namespace

void Screen::setCursor(int number, const QCursor &cursor)
{
    table().insert(number, cursor);
}

QCursor Screen::cursor(int number)
{
    return table().value(number, QCursor(Qt::ArrowCursor));
}

} // namespace toolkit
