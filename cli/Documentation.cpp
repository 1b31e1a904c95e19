// The documents the help names: found where the installation put them, from the program's own
// folder, so that a package, a ~/.local install, the bundle and the Windows release all name a
// file that is there.

#include "cli/Documentation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace cli {

QString documentPath(const QString &name)
{
    // Installed (and in the build folder, which the build lays out the same way), then the
    // Windows zip's and installer's docs folder beside the program.
    const QString programDir = QCoreApplication::applicationDirPath();
    for (const QString &dir : {QStringLiteral(VELTRIX_DOCS_FROM_PROGRAM), u"docs"_s}) {
        const QString path = QDir::cleanPath(programDir + u'/' + dir + u'/' + name);
        if (QFileInfo(path).isFile())
            return QDir::toNativeSeparators(path);
    }
    return u"docs/"_s + name;
}

} // namespace cli
