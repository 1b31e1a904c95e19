#pragma once

// Watching a file on disk by its name, with the changes told once they have settled.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace toolkit {

class FolderWatch;

// Tells when a file changes on disk. The watch is on the name, not on the file the name stood
// for when the watch began: a program that writes a new file and renames it over the old one,
// or deletes the file and makes it anew, is followed as well as one that writes it in place.
// The system reports a rewrite as several changes (cut to nothing, then written); they are told
// once, when they have settled for a moment.
class FileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileWatch(QObject *parent = nullptr);
    ~FileWatch() override;

    // Watches `path` from now on, in place of what was watched before; an empty path stops.
    void watch(const QString &path);
    [[nodiscard]] QString path() const { return m_path; }

    // Tells onChange again after a while, for a reader that found the file in the middle of
    // being written.
    void checkAgainSoon();

    // Runs after the file changed (also when it went away or came back).
    std::function<void()> onChange;

    // How long changes must have settled before they are told, and the wait of checkAgainSoon.
    static constexpr int kSettleMs = 120;
    static constexpr int kAgainMs = 250;

private:
    // What a look at the file's entry in its folder shows; a change of it means the name now
    // stands for other bytes.
    struct Look
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed; // the metadata: a rename over the name changes it
        friend bool operator==(const Look &, const Look &) = default;
    };
    [[nodiscard]] Look look() const;
    // From the system: something in the folder changed; `named` when it told the name.
    void folderChanged(bool named);
    void settled();

    std::unique_ptr<FolderWatch> m_folder;
    QTimer m_settle;
    QString m_path;
    Look m_seen;
    bool m_named = false; // a change of the name itself, not just of its folder, is pending
};

// The system's side of a FileWatch: the changes of one folder, and of one name in it where the
// system tells names. One source per system (FileWatch_inotify.cpp, FileWatch_qt.cpp). Made
// once and kept: stepping from profile to profile in one folder changes only the name.
class FolderWatch
{
public:
    // Calls `changed(true)` for a change of the watched entry, `changed(false)` for a change in
    // its folder that may or may not concern it.
    FolderWatch(QObject *context, std::function<void(bool named)> changed);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Watches the entry at the absolute `path` from now on; an empty path, nothing.
    void watch(const QString &path);
    // After a settled change: the entry may stand for a new file now.
    void refresh();

private:
    struct System;
    std::unique_ptr<System> m_system;
};

} // namespace toolkit
