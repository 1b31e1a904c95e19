// The documents the help names: found where the installation put them, from the program's own
// folder, so that a package, a ~/.local install and the bundle all name a file that is there.

#include "cli/Documentation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace cli {

QString documentPath(const QString &name)
{
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                        QStringLiteral(VELTRIX_DOCS_FROM_PROGRAM) + u'/' + name);
    if (QFileInfo(installed).isFile())
        return QDir::toNativeSeparators(installed);
    const QString sources = QStringLiteral(VELTRIX_SOURCE_DOCS) + u'/' + name;
    if (QFileInfo(sources).isFile())
        return QDir::toNativeSeparators(sources);
    return u"docs/"_s + name;
}

} // namespace cli
