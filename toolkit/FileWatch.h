#pragma once

// Watching a file on disk by its name, with the changes told once they have settled.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace toolkit {

class FolderWatch;

// Tells when a file changes on disk. The watch is on the name, not on the file the name stood
// for when the watch began: a program that writes a new file and renames it over the old one,
// or deletes the file and makes it anew, is followed as well as one that writes it in place.
// The system reports a rewrite as several changes (cut to nothing, then written); they are told
// once, when they have settled for a moment. Paths are as nativePath() gives them: on POSIX the
// name's very bytes, so that a folder whose name is no UTF-8 is followed like any other.
class FileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileWatch(QObject *parent = nullptr);
    ~FileWatch() override;

    // Watches `path` from now on, in place of what was watched before; an empty path stops.
    void watch(const std::string &path);
    [[nodiscard]] const std::string &path() const { return m_path; }

    // Tells onChange again after a while, for a reader that found the file in the middle of
    // being written.
    void checkAgainSoon();

    // Runs after the file changed (also when it went away or came back).
    std::function<void()> onChange;

    // How long changes must have settled before they are told, and the wait of checkAgainSoon.
    static constexpr int kSettleMs = 120;
    static constexpr int kAgainMs = 250;

    // What a look at the file's entry in its folder shows; a change of it means the name now
    // stands for other bytes.
    struct Look
    {
        bool exists = false;
        std::int64_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // the metadata: a rename over the name changes it
        friend bool operator==(const Look &, const Look &) = default;
    };

private:
    // From the system: something in the folder changed; `named` when it told the name.
    void folderChanged(bool named);
    void settled();

    std::unique_ptr<FolderWatch> m_folder;
    QTimer m_settle;
    std::string m_path;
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
    void watch(const std::string &path);
    // After a settled change: the entry may stand for a new file now.
    void refresh();

    // `path` made absolute, as the system spells it.
    [[nodiscard]] static std::string absolute(const std::string &path);
    // The entry `path` names, as it is now.
    [[nodiscard]] static FileWatch::Look lookAt(const std::string &path);

private:
    struct System;
    std::unique_ptr<System> m_system;
};

} // namespace toolkit
