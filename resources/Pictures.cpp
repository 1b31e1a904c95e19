#include "Pictures.h"

namespace veltrix {

QString picturePath(const QString &holder)
{
    return QStringLiteral(":/pictures/%1.bmp").arg(holder);
}

QString handCursorPath()
{
    return QStringLiteral(":/pictures/MS_HAND.cur");
}

QString programIconPath()
{
    return QStringLiteral(":/pictures/MAINICON.ico");
}

QString programIconPngPath()
{
    return QStringLiteral(":/pictures/veltrix.png");
}

} // namespace veltrix
