#pragma once

// Qt's own texts in the user's language: the buttons of message boxes, the file dialogs.

class QLocale;

namespace toolkit {

// Installs Qt's translation of its own texts for `locale`'s languages, from where this Qt keeps
// its translations (Debian: qt6-translations-l10n; the bundle: beside its Qt). The program's own
// texts stay as they are. Without one for those languages (English needs none), nothing changes.
void installQtTranslations(const QLocale &locale);

} // namespace toolkit
