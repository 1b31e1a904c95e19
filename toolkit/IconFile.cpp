#include "toolkit/IconFile.h"

#include <QIconEngine>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <memory>

namespace toolkit {

namespace {

class FileIconEngine : public QIconEngine
{
public:
    FileIconEngine(QString path, QList<QSize> sizes) : m_path(std::move(path)), m_sizes(sizes) {}

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize held = m_sizes[bestFor(size)];
        return held.width() <= size.width() && held.height() <= size.height()
                   ? held
                   : held.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QImageReader reader(m_path);
        reader.jumpToImage(bestFor(size));
        QImage image = reader.read();
        if (image.isNull())
            return {};
        if (image.width() > size.width() || image.height() > size.height())
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal)
            return QPixmap::fromImage(std::move(image));
        return QIcon(QPixmap::fromImage(std::move(image))).pixmap(size, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap shown = pixmap(rect.size(), mode, state);
        const QRect at =
            QRect(QPoint(), shown.size())
                .translated(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                    (rect.height() - shown.height()) / 2));
        painter->drawPixmap(at, shown);
    }

    QIconEngine *clone() const override { return new FileIconEngine(m_path, m_sizes); }

    QString key() const override { return QStringLiteral("toolkit::FileIconEngine"); }

private:
    // As QIcon chooses: the smallest picture of at least as many pixels as `size`, else the
    // largest.
    qsizetype bestFor(const QSize &size) const
    {
        const auto area = [](const QSize &s) { return qint64(s.width()) * s.height(); };
        qsizetype best = 0;
        for (qsizetype i = 1; i < m_sizes.size(); ++i) {
            const qint64 a = area(m_sizes[best]), b = area(m_sizes[i]);
            const bool bothCover = std::min(a, b) >= area(size);
            if (bothCover ? b < a : b > a)
                best = i;
        }
        return best;
    }

    QString m_path;
    QList<QSize> m_sizes; // of the file's pictures, in the file's order
};

} // namespace

QIcon iconFromFile(const QString &path)
{
    // The sizes from the file's directory; a picture is decoded only where it gives none.
    QImageReader reader(path);
    QList<QSize> sizes;
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (!reader.jumpToImage(i) && i > 0)
            break;
        QSize size = reader.size();
        if (size.isEmpty())
            size = reader.read().size();
        if (size.isEmpty())
            break;
        sizes.append(size);
    }
    if (sizes.isEmpty())
        return {};
    return QIcon(new FileIconEngine(path, sizes));
}

} // namespace toolkit
