#pragma once

// The program-wide table of numbered cursors.

#include <QCursor>

namespace toolkit {

// The program-wide table of numbered cursors. A number that holds no cursor gives the arrow.
class Screen
{
public:
    static void setCursor(int number, const QCursor &cursor);
    static QCursor cursor(int number);
};

} // namespace toolkit
