#include "toolkit/FileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QUrl>
#include <QWidget>

namespace toolkit {

FileDialog::FileDialog(QWidget *parent, const QString &name, bool save, Options options)
    : QObject(parent), m_save(save), m_options(options)
{
    setObjectName(name);
}

QWidget *FileDialog::parentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

QStringList FileDialog::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // A description without its patterns (an odd last part, such as after a trailing bar)
    // is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty())
                patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        if (patterns.isEmpty())
            continue;
        filters.append(parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

void FileDialog::configure(QFileDialog &dialog) const
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(m_save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (m_save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (m_options.testFlag(AllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (m_options.testFlag(FileMustExist))
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !m_options.testFlag(OverwritePrompt));
    if (!m_title.isEmpty())
        dialog.setWindowTitle(m_title);
    dialog.setDefaultSuffix(m_defaultExt);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = nameFilters(m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    dialog.setDirectory(m_initialDir.isEmpty() ? QDir::currentPath() : m_initialDir);
}

bool FileDialog::execute()
{
    QFileDialog dialog(parentWidget());
    configure(dialog);
    const bool accepted = m_executor ? m_executor(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    m_files.clear();
    for (const QString &file : chosen)
        m_files.append(QDir::toNativeSeparators(file));
    m_fileName = m_files.first();
    return true;
}

std::string nativePath(const QString &name)
{
#ifdef Q_OS_WIN
    return name.toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

std::string nativePath(const QUrl &url)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(url.toLocalFile()).toStdString();
#else
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty()) // a share, as toLocalFile spells it
        path.prepend("//" + url.host(QUrl::FullyEncoded).toLatin1());
    return path.toStdString();
#endif
}

} // namespace toolkit
