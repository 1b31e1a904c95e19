// The file-save dialog: the shared file dialog, set to save a file.

#include "toolkit/SaveDialog.h"

namespace toolkit {

SaveDialog::SaveDialog(QWidget *parent, const QString &name) : FileDialog(parent, name, true, {}) {}

} // namespace toolkit
