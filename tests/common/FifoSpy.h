#pragma once

// A FIFO that tells whether anything opened it for reading: text taken for HTML with
// <img src=FIFO> in it makes Qt open the picture, which blocks until a writer comes. The spy
// is that writer, and lets the reader go on at once (it reads nothing), so that a test of text
// that must stay text fails instead of hanging. POSIX only.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testfiles {

class FifoSpy
{
public:
    // Makes the FIFO `path` and watches it until destroyed.
    explicit FifoSpy(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_thread = std::thread([this] {
            while (!m_stop) {
                // A writer's open that does not wait succeeds only while a reader has it open.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~FifoSpy()
    {
        m_stop = true;
        m_thread.join();
        ::unlink(m_path.constData());
    }
    FifoSpy(const FifoSpy &) = delete;
    FifoSpy &operator=(const FifoSpy &) = delete;

    [[nodiscard]] bool made() const { return m_made; }
    // Whether anything opened the FIFO for reading so far.
    [[nodiscard]] bool opened() const { return m_opened; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_opened = false;
    std::thread m_thread;
};

} // namespace testfiles
