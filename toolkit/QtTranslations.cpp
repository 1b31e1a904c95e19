// Loading Qt's translation of its own texts for the user's languages.

#include "toolkit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace toolkit {

void installQtTranslations(const QLocale &locale)
{
    auto *qt = new QTranslator(QCoreApplication::instance());
    // "qtbase" holds the texts of Qt's widgets and dialogs; the file is mapped, not read.
    if (!qt->load(locale, u"qtbase"_s, u"_"_s,
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(qt))
        delete qt;
}

} // namespace toolkit
