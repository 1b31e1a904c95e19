// The resource paths of the embedded pictures, cursor and icon, and the release of their memory
// pages once read (Linux only).

#include "Pictures.h"

#include <QDirIterator>
#include <QResource>

#include <algorithm>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace veltrix {

QString picturePath(const QString &holder)
{
    return QStringLiteral(":/pictures/%1.bmp").arg(holder);
}

QString handCursorPath()
{
    return QStringLiteral(":/pictures/MS_HAND.cur");
}

QString programIconPath()
{
    return QStringLiteral(":/pictures/MAINICON.ico");
}

QString programIconPngPath()
{
    return QStringLiteral(":/pictures/veltrix.png");
}

void releaseEmbeddedFiles()
{
#ifdef __linux__
    // The files lie one after the other in the program's read-only data; the whole pages between
    // the first and the last byte of them hold nothing else.
    quintptr first = ~quintptr(0);
    quintptr end = 0;
    QDirIterator files(QStringLiteral(":/pictures"), QDir::Files);
    while (files.hasNext()) {
        const QResource file(files.next());
        if (file.compressionAlgorithm() != QResource::NoCompression || !file.data())
            continue;
        const auto at = reinterpret_cast<quintptr>(file.data());
        first = std::min(first, at);
        end = std::max(end, at + quintptr(file.size()));
    }
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (first + page - 1) / page * page;
    const quintptr to = end / page * page;
    // Clean pages of a file mapping: dropped from memory, read again from the file if touched.
    if (first < end && from < to)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#endif
}

} // namespace veltrix
