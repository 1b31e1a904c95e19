// The file-open dialog: the shared file dialog, set to open files.

#include "toolkit/OpenDialog.h"

namespace toolkit {

OpenDialog::OpenDialog(QWidget *parent, const QString &name) : FileDialog(parent, name, false, {})
{}

} // namespace toolkit
