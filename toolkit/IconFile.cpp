// The reader of Windows icon and cursor files: their directory, and PNG or bitmap pictures with
// their masks.

#include "toolkit/IconFile.h"

#include <QBuffer>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>

namespace toolkit {

namespace {

constexpr qsizetype kDirectoryHeader = 6;
constexpr qsizetype kDirectoryEntry = 16;
constexpr qsizetype kInfoHeader = 40;   // the smallest bitmap header that holds what we read
constexpr int kLargestSide = 1024;      // the directory itself cannot say more than 256

quint16 le16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// Where a picture's bytes lie in the file, if its directory entry is whole.
QByteArrayView entryBytes(QByteArrayView file, qsizetype index)
{
    const qsizetype count = qsizetype(iconEntries(file).size());
    if (index < 0 || index >= count)
        return {};
    const qsizetype entry = kDirectoryHeader + index * kDirectoryEntry;
    const quint32 size = le32(file, entry + 8);
    const quint32 offset = le32(file, entry + 12);
    if (offset >= quint64(file.size()))
        return {};
    // Some writers get the size a little wrong at the end of the file: what is there is read.
    return file.sliced(offset, std::min<qint64>(size, file.size() - offset));
}

// One bit, four bits or a byte of a row of a palette bitmap.
int paletteIndex(const uchar *row, int x, int bits)
{
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
        return row[x];
    }
}

// A device-independent bitmap of an icon: its header, a palette for 8 bits or fewer, the
// colour rows and then the transparency mask (a bit a pixel, set where it is transparent), both
// bottom-up, each row padded to four bytes.
QImage bitmapPicture(QByteArrayView dib)
{
    if (dib.size() < kInfoHeader)
        return {};
    const quint32 headerSize = le32(dib, 0);
    const qint32 width = qint32(le32(dib, 4));
    const qint32 doubleHeight = qint32(le32(dib, 8)); // the colour rows and the mask's
    const int bits = le16(dib, 14);
    const quint32 compression = le32(dib, 16);
    const quint32 coloursUsed = le32(dib, 32);
    if (headerSize < kInfoHeader || headerSize > quint64(dib.size()) || compression != 0 ||
        width < 1 || width > kLargestSide || doubleHeight < 2 ||
        doubleHeight > 2 * kLargestSide)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return {};
    const int height = doubleHeight / 2;
    const qint64 paletteSize = bits <= 8 ? (coloursUsed ? coloursUsed : 1u << bits) : 0;
    if (bits <= 8 && paletteSize > (1 << bits))
        return {};
    const qint64 colourStride = ((qint64(width) * bits + 31) / 32) * 4;
    const qint64 maskStride = ((qint64(width) + 31) / 32) * 4;
    const qint64 paletteAt = headerSize;
    const qint64 colourAt = paletteAt + paletteSize * 4;
    const qint64 maskAt = colourAt + colourStride * height;
    // Only a palette picture is read with its mask, as Qt's own reader does: 24 bits are
    // opaque, 32 bits carry their own transparency.
    const bool hasMask = bits <= 8;
    if ((hasMask ? maskAt + maskStride * height : maskAt) > dib.size())
        return {};

    QList<QRgb> palette;
    for (qint64 i = 0; i < paletteSize; ++i) {
        const auto *bgr = reinterpret_cast<const uchar *>(dib.data() + paletteAt + i * 4);
        palette.append(qRgb(bgr[2], bgr[1], bgr[0]));
    }
    const auto *data = reinterpret_cast<const uchar *>(dib.data());
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const uchar *row = data + colourAt + colourStride * (height - 1 - y);
        const uchar *mask = hasMask ? data + maskAt + maskStride * (height - 1 - y) : nullptr;
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bits <= 8) {
                // A colour the palette does not hold shows nothing.
                const int index = paletteIndex(row, x, bits);
                const bool shown = index < palette.size() && !paletteIndex(mask, x, 1);
                out[x] = shown ? palette[index] : 0;
            } else {
                const uchar *p = row + x * (bits / 8);
                out[x] = qRgba(p[2], p[1], p[0], bits == 32 ? p[3] : 0xFF);
            }
        }
    }
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Runs `use` on the whole content of the file, on no bytes when it cannot be opened. A file
// compiled into the program is used where it lies; one on disk is read, so that another program
// cutting it short meanwhile cannot fault this one.
template<typename Use>
auto withFileBytes(const QString &path, Use use)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return use(QByteArrayView());
    const bool embedded = path.startsWith(u':') || path.startsWith(u"qrc:", Qt::CaseInsensitive);
    if (const qint64 size = file.size(); embedded && size > 0) {
        if (uchar *mapped = file.map(0, size)) {
            auto result = use(QByteArrayView(mapped, size));
            file.unmap(mapped);
            return result;
        }
    }
    const QByteArray bytes = file.readAll();
    return use(QByteArrayView(bytes));
}

class FileIconEngine : public QIconEngine
{
public:
    FileIconEngine(QString path, QList<QSize> sizes, QList<qsizetype> indexes)
        : m_path(std::move(path)), m_sizes(std::move(sizes)), m_indexes(std::move(indexes))
    {
    }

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
        QImage image = withFileBytes(
            m_path, [&](QByteArrayView bytes) { return iconPicture(bytes, m_indexes[bestFor(size)]); });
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

    QIconEngine *clone() const override { return new FileIconEngine(m_path, m_sizes, m_indexes); }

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
    QList<QSize> m_sizes;         // of the file's pictures that can be read, in its order
    QList<qsizetype> m_indexes;   // where each of them is in the file
};

} // namespace

QList<IconEntry> iconEntries(QByteArrayView bytes)
{
    if (bytes.size() < kDirectoryHeader || le16(bytes, 0) != 0)
        return {};
    const quint16 type = le16(bytes, 2); // 1 an icon, 2 a cursor
    const quint16 count = le16(bytes, 4);
    if ((type != 1 && type != 2) || bytes.size() < kDirectoryHeader + count * kDirectoryEntry)
        return {};
    QList<IconEntry> entries;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype at = kDirectoryHeader + i * kDirectoryEntry;
        const auto side = [&](qsizetype offset) {
            const int n = quint8(bytes[at + offset]);
            return n ? n : 256;
        };
        IconEntry entry{QSize(side(0), side(1)), QPoint()};
        if (type == 2) // where an icon keeps its planes and depth
            entry.hotSpot = QPoint(le16(bytes, at + 4), le16(bytes, at + 6));
        entries.append(entry);
    }
    return entries;
}

QImage iconPicture(QByteArrayView bytes, qsizetype index)
{
    const QByteArrayView picture = entryBytes(bytes, index);
    if (picture.startsWith("\x89PNG\r\n\x1a\n")) {
        // Only Qt's own PNG reader: guessing the format would load every image plugin.
        QByteArray data = QByteArray::fromRawData(picture.data(), picture.size());
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage png = reader.read();
        return png.isNull() ? png : png.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return bitmapPicture(picture);
}

QIcon iconFromFile(const QString &path, int largest)
{
    // The sizes of the file's pictures that can be read, each read once to know it.
    QList<QSize> sizes;
    QList<qsizetype> indexes;
    withFileBytes(path, [&](QByteArrayView bytes) {
        const QList<IconEntry> entries = iconEntries(bytes);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QSize listed = entries[i].size;
            if (largest > 0 && (listed.width() > largest || listed.height() > largest))
                continue;
            if (const QImage picture = iconPicture(bytes, i); !picture.isNull()) {
                sizes.append(picture.size());
                indexes.append(i);
            }
        }
        return 0;
    });
    if (sizes.isEmpty())
        return {};
    return QIcon(new FileIconEngine(path, std::move(sizes), std::move(indexes)));
}

std::optional<QCursor> cursorFromFile(const QString &path)
{
    return withFileBytes(path, [](QByteArrayView bytes) -> std::optional<QCursor> {
        const QList<IconEntry> entries = iconEntries(bytes);
        const QImage picture = entries.isEmpty() ? QImage() : iconPicture(bytes, 0);
        if (picture.isNull())
            return std::nullopt;
        return QCursor(QPixmap::fromImage(picture), entries[0].hotSpot.x(),
                       entries[0].hotSpot.y());
    });
}

} // namespace toolkit
