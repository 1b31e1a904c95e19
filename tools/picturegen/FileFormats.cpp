// The bytes of the generator's files: BMP headers, palettes and rows, cursor and icon files with
// their masks, and PNG with stored deflate blocks.

#include "FileFormats.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace picturegen {

namespace {

// Each format is built as bytes appended to a QByteArray, from small writers for numbers, headers
// and pixel rows. Bitmaps, cursors and icons store little-endian numbers and bottom-up rows, with
// image data built first so that headers can state its size and offset. PNG data takes another
// path: filtered top-down rows become a zlib stream, either stored or packed with fixed codes,
// which pngOf wraps in checksummed chunks. The writers append at the end, so the order of calls is
// the layout of the file.
void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// High byte first, as PNG lengths and checksums and zlib's Adler-32 need; the Windows formats use
// put32 instead.
void put32be(QByteArray &b, quint32 v)
{
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// BITMAPINFOHEADER; `height` is the stored height (twice the picture's for icons and cursors).
void putInfoHeader(QByteArray &b, int width, int height, int bits, int imageSize, int colours,
                   bool withResolution)
{
    put32(b, 40);
    put32(b, quint32(width));
    put32(b, quint32(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, 0); // BI_RGB: no compression
    put32(b, quint32(imageSize));
    // The field counts pixels per metre: 3780 x 0.0254 is about 96 per inch.
    put32(b, withResolution ? 3780u : 0u); // 96 dots per inch
    put32(b, withResolution ? 3780u : 0u);
    // The first count gives the entries used, the second those that matter. Zero goes with 32-bit
    // images, which have no colour table.
    put32(b, quint32(colours));
    put32(b, quint32(colours));
}

// Table entries are four bytes, blue first, with a reserved zero at the end; bmpWithBits counts on
// that size when it works out the pixel offset.
void putPalette(QByteArray &b, const std::vector<QRgb> &palette)
{
    for (QRgb c : palette) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append(char(0));
    }
}

// Rows are padded to a multiple of four bytes. A width of 15 at 4 bits is 60 bits: (60 + 31) / 32
// gives 2, so the row takes 8 bytes.
int rowBytes(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

// Bottom-up rows of `bits` per pixel; `value(x, y)` gives each pixel's stored number.
template<typename F> QByteArray packedRows(int width, int height, int bits, F value)
{
    const int stride = rowBytes(width, bits);
    QByteArray out;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const int v = value(x, y);
            const int bit = x * bits;
            // The leftmost pixel goes into the highest bits. At 4 bits, x = 0 shifts by 4 and x =
            // 1 by 0; at 1 bit, x = 5 shifts by 2. This needs a depth that divides 8 and values
            // that fit in it, or a pixel would spill into its neighbours.
            const int shift = 8 - bits - (bit % 8);
            row[bit / 8] = char(quint8(row[bit / 8]) | quint8(v << shift));
        }
        out.append(row);
    }
    return out;
}

QByteArray bmpWithBits(const Picture &picture, int bits)
{
    const int colours = int(picture.palette().size());
    if (colours > (1 << bits))
        throw std::logic_error("too many colours for the bitmap depth");
    const QByteArray pixels = packedRows(picture.width(), picture.height(), bits,
                                         [&](int x, int y) { return picture.at(x, y); });
    // File header, info header and colour table come before the pixels: 16 colours put them at 14
    // + 40 + 64 = 118.
    const int offset = 14 + 40 + 4 * colours;
    QByteArray b;
    b.append("BM");
    put32(b, quint32(offset + pixels.size()));
    put32(b, 0);
    put32(b, quint32(offset));
    putInfoHeader(b, picture.width(), picture.height(), bits, int(pixels.size()), colours, true);
    putPalette(b, picture.palette());
    b.append(pixels);
    return b;
}

// cursorFile writes its headers and masks with a fixed 32, so another size is refused before
// anything is packed.
void requireCursorSize(const Picture &picture)
{
    if (picture.width() != 32 || picture.height() != 32)
        throw std::logic_error("cursors are 32 x 32");
}

QByteArray iconDirectoryHeader(int type, int count)
{
    QByteArray b;
    put16(b, 0);
    put16(b, type); // 1 icon, 2 cursor
    put16(b, count);
    return b;
}

// One entry of the directory; a size of 256 is stored as 0.
void putIconEntry(QByteArray &b, int size, int colourCount, int field1, int field2, int bytes,
                  int offset)
{
    // The mask turns 256 into 0, and smaller sizes pass unchanged.
    b.append(char(size & 0xFF));
    b.append(char(size & 0xFF));
    b.append(char(colourCount));
    b.append(char(0));
    put16(b, field1); // icon: planes; cursor: hot spot x
    put16(b, field2); // icon: bits per pixel; cursor: hot spot y
    put32(b, quint32(bytes));
    put32(b, quint32(offset));
}

// The CRC that PNG asks for, taken a byte at a time. The table holds the effect of eight
// single-bit steps for each byte value and is built once, on the first call.
quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    // The cast to quint8 matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended.
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Two running sums: a starts at 1 and adds the bytes, b adds each new a. The single byte 97 gives
// a = 98 and b = 98, so 0x00620062; empty data gives 1.
quint32 adler32(const QByteArray &data)
{
    quint32 a = 1, b = 0;
    for (char ch : data) {
        a = (a + quint8(ch)) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

void putChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    put32be(png, quint32(data.size()));
    // The checksum covers the type and the data but not the length, so these two are joined before
    // crc32 sees them.
    QByteArray typed(type);
    typed.append(data);
    png.append(typed);
    put32be(png, crc32(typed));
}

QByteArray storedZlib(const QByteArray &raw)
{
    QByteArray zlib;
    // The two header bytes name deflate with a 32 KB window; read as one big-endian number,
    // 0x7801, they must divide by 31.
    zlib.append(char(0x78));
    zlib.append(char(0x01));
    qsizetype pos = 0;
    // Testing at the end gives empty input its one final block, which the stream needs. 100000
    // bytes become a block of 65535 marked 0 and one of 34465 marked 1.
    do {
        const qsizetype n = std::min<qsizetype>(65535, raw.size() - pos);
        zlib.append(char(pos + n >= raw.size() ? 1 : 0)); // stored block, last one marked
        put16(zlib, int(n));
        // A stored block repeats its length with the bits inverted, so a reader can check it: 5 is
        // followed by 0xFFFA.
        put16(zlib, int(~n & 0xFFFF));
        zlib.append(raw.mid(pos, n));
        pos += n;
    } while (pos < raw.size());
    put32be(zlib, adler32(raw));
    return zlib;
}

// Bits for a deflate stream: Huffman codes go in from their first bit, other numbers from
// their lowest.
class BitWriter
{
public:
    void number(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i)
            bit((value >> i) & 1);
    }
    void code(quint32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    // Pads an unfinished byte with zero bits and returns the stream. Call it once, after the last
    // symbol: bits added later would start on a new byte.
    QByteArray finished()
    {
        if (m_used)
            m_out.append(char(m_byte));
        m_byte = 0;
        m_used = 0;
        return m_out;
    }

private:
    void bit(quint32 b)
    {
        // Bits fill a byte from its lowest position. The opening number(1, 1) and number(1, 2) put
        // in 1, 1, 0, which leaves m_byte at 3 and m_used at 3.
        m_byte |= quint8(b << m_used);
        if (++m_used == 8) {
            m_out.append(char(m_byte));
            m_byte = 0;
            m_used = 0;
        }
    }
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_used = 0;
};

// A symbol of the fixed literal/length code (RFC 1951, 3.2.6).
void putFixedSymbol(BitWriter &w, int symbol)
{
    // Each range has its own code length and first code. The byte 65 becomes 0x71 in 8 bits, while
    // 256, the end of the block, is seven zero bits.
    if (symbol < 144)
        w.code(quint32(0x30 + symbol), 8);
    else if (symbol < 256)
        w.code(quint32(0x190 + symbol - 144), 9);
    else if (symbol < 280)
        w.code(quint32(symbol - 256), 7);
    else
        w.code(quint32(0xC0 + symbol - 280), 8);
}

// Writes a repeat as a length symbol and a distance code, each followed by the offset from its
// base. The length must be 3 to 258 and the distance 1 to 32768, or the searches below find no
// valid entry.
void putMatch(BitWriter &w, int length, int distance)
{
    static const int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                         33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                         1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385,
                                         24577};
    static const int distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // The largest base not above the length wins. Length 20 stops at base 19, index 12: symbol
    // 269, then 1 in two extra bits. 258 has a symbol of its own, without extra bits.
    int l = 28;
    while (lengthBase[l] > length)
        --l;
    putFixedSymbol(w, 257 + l);
    w.number(quint32(length - lengthBase[l]), lengthExtra[l]);
    int d = 29;
    while (distanceBase[d] > distance)
        --d;
    // The distance code is a Huffman code, so its high bit goes first; its extra bits go lowest
    // first. Distance 129 is code 14 with 0 in six extra bits.
    w.code(quint32(d), 5);
    w.number(quint32(distance - distanceBase[d]), distanceExtra[d]);
}

// A zlib stream of one deflate block with the fixed codes. Repeats are looked for only at the
// distances given (for a picture: the pixel before, the row above), longest first taken: no
// search heuristics, so the same bytes always give the same stream.
QByteArray fixedZlib(const QByteArray &raw, const std::vector<int> &distances)
{
    BitWriter w;
    w.number(1, 1); // the last block
    w.number(1, 2); // fixed codes
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n;) {
        int bestLength = 0, bestDistance = 0;
        for (int d : distances) {
            // A repeat can't reach back before the start of the data or beyond deflate's window.
            // The distances given must be positive.
            if (d > i || d > 32768)
                continue;
            int length = 0;
            // The match may run past its own distance: a row of equal pixels matches at distance 4
            // for up to 258 bytes, because a decoder copies byte by byte and reads what it has
            // just written.
            while (length < 258 && i + length < n && raw[i + length] == raw[i + length - d])
                ++length;
            // On equal lengths the earlier distance stays, so the order of `distances` affects the
            // output bytes.
            if (length > bestLength) {
                bestLength = length;
                bestDistance = d;
            }
        }
        // Deflate has no code for a repeat shorter than 3 bytes; those bytes go out as literals.
        if (bestLength >= 3) {
            putMatch(w, bestLength, bestDistance);
            i += bestLength;
        } else {
            putFixedSymbol(w, quint8(raw[i]));
            ++i;
        }
    }
    putFixedSymbol(w, 256);
    QByteArray zlib;
    zlib.append(char(0x78));
    zlib.append(char(0x01));
    zlib.append(w.finished());
    // The checksum is of the uncompressed bytes, not of the packed stream.
    put32be(zlib, adler32(raw));
    return zlib;
}

// `raw` holds the filtered rows; `extra` the chunks that go between the header and the data.
// One pixel of 32 bits, the colour of a clear pixel stored as black; an icon stores blue first
// (as Windows keeps its bitmaps), a PNG red first.
enum class ChannelOrder
{
    Bgra,
    Rgba
};

void putPixel(QByteArray &b, QRgb c, ChannelOrder order)
{
    const bool clear = qAlpha(c) == 0;
    const int first = order == ChannelOrder::Bgra ? qBlue(c) : qRed(c);
    const int third = order == ChannelOrder::Bgra ? qRed(c) : qBlue(c);
    b.append(char(clear ? 0 : first));
    b.append(char(clear ? 0 : qGreen(c)));
    b.append(char(clear ? 0 : third));
    b.append(char(qAlpha(c)));
}

// Puts the signature and chunks together. Colour type 6 is RGBA and 3 is indexed. With
// `compressed` given, `raw` isn't read; otherwise `raw` is stored uncompressed. The order of
// `extra` is kept, which matters because a palette must come before its transparency.
QByteArray pngOf(int width, int height, int colourType, const QByteArray &raw,
                 const std::vector<std::pair<const char *, QByteArray>> &extra,
                 const QByteArray &compressed = QByteArray())
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32be(header, quint32(width));
    put32be(header, quint32(height));
    header.append(char(8)); // bits per channel or per index
    header.append(char(colourType));
    header.append(char(0));
    header.append(char(0));
    header.append(char(0));
    putChunk(png, "IHDR", header);
    for (const auto &[type, data] : extra)
        putChunk(png, type, data);
    // The default argument is a null array, which is how a missing stream is told apart from one
    // passed in.
    putChunk(png, "IDAT", compressed.isNull() ? storedZlib(raw) : compressed);
    putChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace

QByteArray bmp4(const Picture &picture)
{
    return bmpWithBits(picture, 4);
}

QByteArray bmp1(const Picture &picture)
{
    return bmpWithBits(picture, 1);
}

QByteArray cursorFile(const Picture &picture, int hotX, int hotY)
{
    requireCursorSize(picture);
    if (picture.palette().size() != 3)
        throw std::logic_error("a cursor picture has three indices: screen, black, white");
    // XOR bits: 1 = white; AND bits: 1 = the screen shows through.
    const QByteArray xorBits =
        packedRows(32, 32, 1, [&](int x, int y) { return picture.at(x, y) == 2 ? 1 : 0; });
    // Together the masks give screen = AND 1, XOR 0; black = 0, 0; white = 0, 1. A screen pixel
    // must keep XOR 0, since 1 would invert what lies beneath.
    const QByteArray andBits =
        packedRows(32, 32, 1, [&](int x, int y) { return picture.at(x, y) == 0 ? 1 : 0; });
    QByteArray image;
    // The height is 64 because the XOR and AND rows count as one stacked image.
    putInfoHeader(image, 32, 64, 1, int(xorBits.size() + andBits.size()), 2, false);
    putPalette(image, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.append(xorBits);
    image.append(andBits);
    QByteArray b = iconDirectoryHeader(2, 1);
    // The image starts after the 6-byte header and one 16-byte entry, at byte 22.
    putIconEntry(b, 32, 2, hotX, hotY, int(image.size()), 6 + 16);
    b.append(image);
    return b;
}

// Images are encoded first and the directory is written afterwards, because each entry needs the
// size and offset of its finished data.
QByteArray iconFile(const std::vector<QImage> &images)
{
    if (images.empty())
        throw std::logic_error("an icon needs at least one picture");
    std::vector<QByteArray> stored;
    for (const QImage &given : images) {
        // One known pixel format, with colours not multiplied by alpha, whatever format the
        // caller's image has.
        const QImage image = given.convertToFormat(QImage::Format_ARGB32);
        const int size = image.width();
        if (image.height() != size || size < 16 || size > 256)
            throw std::logic_error("icon images are square, 16 to 256 pixels");
        if (size == 256) {
            stored.push_back(pngFile(image));
            continue;
        }
        QByteArray colours;
        for (int y = size - 1; y >= 0; --y)
            for (int x = 0; x < size; ++x)
                putPixel(colours, image.pixel(x, y), ChannelOrder::Bgra);
        // Programs that ignore the alpha channel still find the clear pixels in the mask.
        const QByteArray andBits = packedRows(
            size, size, 1, [&](int x, int y) { return qAlpha(image.pixel(x, y)) == 0 ? 1 : 0; });
        QByteArray entry;
        // The stored height covers colours and mask together. For 16 pixels that is 1024 colour
        // bytes plus a mask of 16 rows of 4 bytes.
        putInfoHeader(entry, size, 2 * size, 32, int(colours.size() + andBits.size()), 0, false);
        entry.append(colours);
        entry.append(andBits);
        stored.push_back(entry);
    }
    QByteArray b = iconDirectoryHeader(1, int(images.size()));
    // Data begins after the whole directory: with three images the first offset is 6 + 48 = 54.
    // The entries are later appended in the same order, which keeps these offsets true.
    int offset = 6 + 16 * int(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        putIconEntry(b, images[i].width(), 0, 1, 32, int(stored[i].size()), offset);
        offset += int(stored[i].size());
    }
    for (const QByteArray &entry : stored)
        b.append(entry);
    return b;
}

QByteArray pngFile(const QImage &given)
{
    const QImage image = given.convertToFormat(QImage::Format_ARGB32);
    QByteArray raw;
    for (int y = 0; y < image.height(); ++y) {
        raw.append(char(0)); // filter: none
        for (int x = 0; x < image.width(); ++x)
            putPixel(raw, image.pixel(x, y), ChannelOrder::Rgba);
    }
    // Adding the filter byte makes this the exact distance to the same byte one row up: 129 for a
    // width of 32. Distance 4 is the pixel before.
    const int stride = 1 + 4 * image.width();
    return pngOf(image.width(), image.height(), 6, raw, {}, fixedZlib(raw, {4, stride}));
}

QByteArray pngFile(const Picture &picture, int transparent)
{
    QByteArray raw;
    for (int y = 0; y < picture.height(); ++y) {
        raw.append(char(0)); // filter: none
        for (int x = 0; x < picture.width(); ++x) {
            const int i = picture.at(x, y);
            const QRgb c = picture.palette()[std::size_t(i)];
            const bool clear = i == transparent;
            raw.append(char(clear ? 0 : qRed(c)));
            raw.append(char(clear ? 0 : qGreen(c)));
            raw.append(char(clear ? 0 : qBlue(c)));
            raw.append(char(clear ? 0 : 255));
        }
    }
    return pngOf(picture.width(), picture.height(), 6, raw, {});
}

// Each pixel is stored as its palette index, so a row takes 1 + width bytes, and the colours and
// their alpha go into separate chunks.
QByteArray pngIndexedFile(const Picture &picture, int transparent)
{
    QByteArray raw;
    for (int y = 0; y < picture.height(); ++y) {
        raw.append(char(0)); // filter: none
        for (int x = 0; x < picture.width(); ++x)
            raw.append(char(picture.at(x, y)));
    }
    QByteArray colours, alpha;
    for (std::size_t i = 0; i < picture.palette().size(); ++i) {
        const QRgb c = picture.palette()[i];
        colours.append(char(qRed(c)));
        colours.append(char(qGreen(c)));
        colours.append(char(qBlue(c)));
        // With `transparent` at 2 the alpha bytes are 255, 255, 0. With -1 none are written, and
        // the tRNS chunk is left out.
        if (int(i) <= transparent) // entries past the last see-through one are opaque
            alpha.append(char(int(i) == transparent ? 0 : 255));
    }
    std::vector<std::pair<const char *, QByteArray>> extra{{"PLTE", colours}};
    if (!alpha.isEmpty())
        extra.emplace_back("tRNS", alpha);
    return pngOf(picture.width(), picture.height(), 3, raw, extra);
}

} // namespace picturegen
