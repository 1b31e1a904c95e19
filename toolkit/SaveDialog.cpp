#include "toolkit/SaveDialog.h"

namespace toolkit {

SaveDialog::SaveDialog(QWidget *parent, const QString &name) : FileDialog(parent, name, true, {}) {}

} // namespace toolkit
