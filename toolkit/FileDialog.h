#pragma once

// What the open and save dialogs share: a Qt file dialog set up from filters, options and a
// starting folder each time it runs.

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QFileDialog;
class QUrl;
class QWidget;

namespace toolkit {

// The shared part of the open and save dialogs: a Qt file dialog (Qt's own, not the desktop's,
// so the name is typed in a plain edit box everywhere) set up from these settings each time
// it runs. Filters come as "Description|*.ext;*.ext2|Description|*.*", a trailing '|'
// allowed, and match file names without regard to case.
//
// The dialog fits the screen its window is on, its detail view's columns fit their text, and
// it lists and completes hidden names as well.
class FileDialog : public QObject
{
    Q_OBJECT

public:
    enum Option
    {
        AllowMultiSelect = 0x01,
        FileMustExist = 0x02,
        OverwritePrompt = 0x04,
    };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    // Runs the configured dialog and says whether the user accepted a name. The default shows
    // it modally; tests drive the dialog instead.
    using Executor = std::function<bool(QFileDialog &dialog)>;

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    // Added, after a dot, to a typed name that has no extension.
    QString defaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString &extension) { m_defaultExt = extension; }
    // Where the dialog opens; the current folder when empty.
    QString initialDir() const { return m_initialDir; }
    void setInitialDir(const QString &folder) { m_initialDir = folder; }
    // The name the dialog starts with, of a file in the initial folder; empty: none.
    QString initialName() const { return m_initialName; }
    void setInitialName(const QString &name) { m_initialName = name; }
    // Offered in the sidebar after Qt's own places, those that exist when the dialog runs, each
    // folder once. Each is shown by its name in `names` where that is not empty, else by its
    // folder's own name.
    QStringList sidebarFolders() const { return m_sidebarFolders; }
    QStringList sidebarNames() const { return m_sidebarNames; }
    void setSidebarFolders(const QStringList &folders, const QStringList &names = {})
    {
        m_sidebarFolders = folders;
        m_sidebarNames = names;
    }
    Options options() const { return m_options; }
    void setOptions(Options options) { m_options = options; }
    // Empty: Qt's own title ("Open", "Save As").
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // Shows the dialog; true when the user accepted. Only then do fileName and files change.
    bool execute();
    // The first chosen file, a full path with the system's separators.
    QString fileName() const { return m_fileName; }
    // All chosen files in the dialog's order.
    QStringList files() const { return m_files; }

    void setExecutor(Executor executor) { m_executor = std::move(executor); }

    // The Qt name filters for a filter string of description|patterns pairs: "Description
    // (patterns)" per pair, the patterns separated by blanks, "*.*" as "*" (every file, also one
    // without a dot). Shown with Qt's details hidden, each reads as its description alone.
    static QStringList nameFilters(const QString &filter);
    // Puts the settings on a Qt dialog (also for tests that check them).
    void configure(QFileDialog &dialog) const;

protected:
    FileDialog(QWidget *parent, const QString &name, bool save, Options options);

private:
    QWidget *parentWidget() const;

    bool m_save;
    QString m_filter;
    QString m_defaultExt;
    QString m_initialDir;
    QString m_initialName;
    QStringList m_sidebarFolders;
    QStringList m_sidebarNames;
    QString m_title;
    Options m_options;
    QString m_fileName;
    QStringList m_files;
    Executor m_executor;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileDialog::Options)

// A name the dialogs chose, as the core takes paths: on POSIX the very bytes Qt read it from
// (toStdString would be UTF-8, not the file system's bytes), on Windows UTF-8 with the system's
// separators, which the messages about the file show.
[[nodiscard]] std::string nativePath(const QString &name);
// The local file a dropped URL names, in the same form and with the system's separators. On
// POSIX from the URL's escapes: QUrl::toLocalFile reads them as UTF-8 and loses other bytes.
[[nodiscard]] std::string nativePath(const QUrl &url);

} // namespace toolkit
