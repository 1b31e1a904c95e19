#pragma once

// The file-open dialog: one or several existing files.

#include "toolkit/FileDialog.h"

namespace toolkit {

// The file-open dialog. With AllowMultiSelect several existing files can be chosen; with
// FileMustExist (or AllowMultiSelect) only existing files are accepted.
class OpenDialog : public FileDialog
{
    Q_OBJECT

public:
    explicit OpenDialog(QWidget *parent = nullptr, const QString &name = {});
};

} // namespace toolkit
