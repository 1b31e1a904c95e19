// Running the open and save dialogs: Qt's own file dialog, fitted to its window's screen, with
// columns and sidebar as wide as their text, and the chosen files handed back.

#include "toolkit/FileDialog.h"

#include "toolkit/DialogPlace.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toolkit {

namespace {

// Qt's own size for the dialog where the screen has room for it, else the room there is,
// frame included; centred on the window, wholly on the window's screen.
void fitToScreen(QFileDialog &dialog, const QWidget *window)
{
    const QRect area = (window ? window->screen() : dialog.screen())->availableGeometry();
    dialog.resize(dialog.size().boundedTo(area.size() - frameAllowance()));
    centreOn(dialog, window, false);
}

// Keeps the detail view's columns as wide as their text ("512 bytes", dates in the locale's
// form, long type names): size, type and date grow to fit (never shrink, so a column the user
// widened stays), the name takes the rest of the view. Fitted once per turn of the event loop
// while the view is shown, since the model fills in its rows a batch at a time.
class ColumnFit : public QObject
{
public:
    explicit ColumnFit(QTreeView *view) : QObject(view), m_view(view)
    {
        m_pending.setSingleShot(true);
        connect(&m_pending, &QTimer::timeout, this, &ColumnFit::fit);
        const QAbstractItemModel *model = view->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFit::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFit::schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFit::schedule);
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::schedule);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    void schedule()
    {
        if (m_view->isVisible())
            m_pending.start(0);
    }

    void fit()
    {
        // QTreeView makes these protected; the base class has them public.
        const QAbstractItemView &view = *m_view;
        QHeaderView *header = m_view->header();
        int others = 0;
        for (int c = 1; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const int text = std::max(view.sizeHintForColumn(c), header->sectionSizeHint(c));
            if (header->sectionSize(c) < text)
                header->resizeSection(c, text);
            others += header->sectionSize(c);
        }
        header->resizeSection(0, std::max({view.sizeHintForColumn(0), header->sectionSizeHint(0),
                                           m_view->viewport()->width() - others}));
    }

    QTreeView *m_view;
    QTimer m_pending;
};

// The sidebar as wide as its names ("PlayerProfiles", "compatdata") once it is shown, up to a
// third of its splitter.
class SidebarFit : public QObject
{
public:
    SidebarFit(QAbstractItemView *sidebar, QSplitter *splitter)
        : QObject(sidebar), m_sidebar(sidebar), m_splitter(splitter)
    {
        sidebar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, &SidebarFit::fit); // once the splitter has its size
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        QList<int> sizes = m_splitter->sizes();
        if (sizes.size() != 2)
            return;
        const int names =
            m_sidebar->sizeHintForColumn(0) + 2 * m_sidebar->frameWidth() +
            (m_sidebar->verticalScrollBar()->isVisible() ? m_sidebar->verticalScrollBar()->width()
                                                         : 0);
        const int width = std::min(names, (sizes[0] + sizes[1]) / 3);
        if (width <= sizes[0])
            return;
        sizes[1] -= width - sizes[0];
        sizes[0] = width;
        m_splitter->setSizes(sizes);
    }

    QAbstractItemView *m_sidebar;
    QSplitter *m_splitter;
};

// Names of our own for places of the sidebar. Qt's sidebar shows a folder's own name, and puts
// it back whenever its file system model learns more of the folder: ours follow each time.
class SidebarNames : public QObject
{
public:
    SidebarNames(QAbstractItemView *sidebar, QList<std::pair<QUrl, QString>> names)
        : QObject(sidebar), m_model(sidebar->model()), m_names(std::move(names))
    {
        if (!m_model)
            return;
        connect(m_model, &QAbstractItemModel::dataChanged, this, &SidebarNames::apply);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &SidebarNames::apply);
        apply();
    }

private:
    // The role in which Qt's sidebar keeps each place's URL.
    static constexpr int kUrlRole = Qt::UserRole + 1;

    void apply()
    {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row, 0);
            const QUrl url = index.data(kUrlRole).toUrl();
            for (const auto &[place, name] : m_names) {
                if (place == url && index.data(Qt::DisplayRole).toString() != name)
                    m_model->setData(index, name, Qt::DisplayRole);
            }
        }
    }

    QAbstractItemModel *m_model;
    QList<std::pair<QUrl, QString>> m_names;
};

// Qt's dialog keeps its state (history, last folder, sidebar, columns) for all of the user's Qt
// programs when it is destroyed: in ~/.config/QtProject.conf, on Windows under
// HKEY_CURRENT_USER\Software\QtProject. Ours writes nothing outside its own folder (the zip's,
// the bundle's), so what the dialog wrote is put back as it was, and where there was nothing,
// nothing stays. Made before the dialog, gone after it.
class QtSettingsKept
{
public:
    QtSettingsKept()
    {
        QSettings settings(QSettings::UserScope, kOrganization);
        m_existed = exists(settings);
        settings.beginGroup(kGroup);
        for (const QString &key : settings.allKeys())
            m_values.insert(key, settings.value(key));
    }
    QtSettingsKept(const QtSettingsKept &) = delete;
    QtSettingsKept &operator=(const QtSettingsKept &) = delete;

    ~QtSettingsKept()
    {
        QString store;
        {
            QSettings settings(QSettings::UserScope, kOrganization);
            store = settings.fileName();
            settings.beginGroup(kGroup);
            settings.remove(QString());
            for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
                settings.setValue(it.key(), it.value());
            settings.endGroup();
            settings.sync();
        }
        if (m_existed)
            return;
#ifdef Q_OS_WIN
        QSettings(u"HKEY_CURRENT_USER\\Software"_s, QSettings::NativeFormat).remove(kOrganization);
#else
        QFile::remove(store);
#endif
    }

private:
    static bool exists(const QSettings &settings)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(settings);
        return QSettings(u"HKEY_CURRENT_USER\\Software"_s, QSettings::NativeFormat)
            .childGroups()
            .contains(kOrganization, Qt::CaseInsensitive);
#else
        return QFileInfo::exists(settings.fileName());
#endif
    }

    static inline const QString kOrganization = u"QtProject"_s;
    static inline const QString kGroup = u"FileDialog"_s;
    bool m_existed = false;
    QVariantMap m_values;
};

// The detail view's type of a file that a filter lists: that filter's description ("Player
// Profile File"), not what the desktop's MIME database makes of the extension, if it has the
// type at all (it knows *.sav as SPSS data files). Folders and other files keep Qt's type.
// Owned by the dialog, whose model asks it from its own thread while it reads a folder.
class FilterTypes : public QObject, public QFileIconProvider
{
public:
    FilterTypes(QFileDialog &dialog, const QString &filter) : QObject(&dialog)
    {
        const QStringList parts = filter.split(u'|');
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            // The description without the patterns it may show in brackets.
            const QString name = parts[i].section(u" ("_s, 0, 0).trimmed();
            for (const QString &pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
                const QString trimmed = pattern.trimmed();
                if (trimmed.isEmpty() || trimmed == u"*"_s || trimmed == u"*.*"_s)
                    continue; // every file is of no type in particular
                QRegularExpression match(QRegularExpression::wildcardToRegularExpression(trimmed),
                                         QRegularExpression::CaseInsensitiveOption);
                match.optimize(); // compiled here, once, not in the model's thread
                m_types.append({match, name});
            }
        }
        dialog.setIconProvider(this);
    }

    QString type(const QFileInfo &info) const override
    {
        if (!info.isDir()) {
            for (const auto &[match, name] : m_types)
                if (match.match(info.fileName()).hasMatch())
                    return name;
        }
        return QFileIconProvider::type(info);
    }

private:
    QList<std::pair<QRegularExpression, QString>> m_types;
};

} // namespace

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
    // Hidden folders too: the game's profiles live below ~/.wine and ~/.local/share/Steam, and
    // Qt completes a typed path only through the folders its list shows.
    dialog.setFilter((dialog.filter() & ~QDir::CaseSensitive) | QDir::Hidden);
    const QStringList filters = nameFilters(m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
        new FilterTypes(dialog, m_filter);
    }
    dialog.setDirectory(m_initialDir.isEmpty() ? QDir::currentPath() : m_initialDir);
    if (!m_initialName.isEmpty())
        dialog.selectFile(m_initialName);

    // Each folder once, however it is spelled or linked (~/.steam/steam is ~/.local/share/Steam).
    QList<QUrl> places = dialog.sidebarUrls();
    QStringList known;
    QList<std::pair<QUrl, QString>> names;
    for (const QUrl &place : places)
        known.append(QFileInfo(place.toLocalFile()).canonicalFilePath());
    for (qsizetype i = 0; i < m_sidebarFolders.size(); ++i) {
        const QFileInfo info(m_sidebarFolders[i]);
        if (!info.isDir() || known.contains(info.canonicalFilePath()))
            continue;
        known.append(info.canonicalFilePath());
        places.append(QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath())));
        if (i < m_sidebarNames.size() && !m_sidebarNames[i].isEmpty())
            names.append({places.back(), m_sidebarNames[i]});
    }
    dialog.setSidebarUrls(places);

    if (auto *details = dialog.findChild<QTreeView *>(u"treeView"_s))
        new ColumnFit(details);
    auto *sidebar = dialog.findChild<QAbstractItemView *>(u"sidebar"_s);
    auto *splitter = dialog.findChild<QSplitter *>(u"splitter"_s);
    if (sidebar && !names.isEmpty())
        new SidebarNames(sidebar, std::move(names));
    if (sidebar && splitter)
        new SidebarFit(sidebar, splitter);
    fitToScreen(dialog, parentWidget() ? parentWidget()->window() : nullptr);
}

bool FileDialog::execute()
{
    const QtSettingsKept kept;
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
    return QDir::toNativeSeparators(name).toStdString();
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
