#pragma once

// The file-save dialog: one file name, asking before it replaces an existing file.

#include "toolkit/FileDialog.h"

namespace toolkit {

// The file-save dialog. With OverwritePrompt it asks before a chosen existing file is
// replaced.
class SaveDialog : public FileDialog
{
    Q_OBJECT

public:
    explicit SaveDialog(QWidget *parent = nullptr, const QString &name = {});
};

} // namespace toolkit
