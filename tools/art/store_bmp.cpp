// Writes BMP files with Qt's writer, then reads the bytes back and checks that they
// are the plain Windows layout the game's pictures are stored in.
#include "store.h"

#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <cstdio>

namespace art {

namespace {

// Chooses the depth from the image format, lets Qt write the file, then compares the result with
// the image: size, headers, colour table and finally the pixels. The exact size check has to stay
// ahead of the others, since the readers take fixed offsets without bounds checks. The first
// mismatch prints its reason and makes the write count as failed, though the file stays on disk.
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// Returns false every time, so a check can report and give up in one statement.
bool fail(const QString &path, const char *why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), why);
    return false;
}

// Header fields sit at offsets such as 2 and 10, which are not multiples of four;
// qFromLittleEndian copes with unaligned data.
quint32 u32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 u16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

qint32 s32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// The colour of stored pixel (x, y), where stored row 0 is the picture's bottom row.
QRgb storedPixel(const QByteArray &bytes, int bitsOffset, int rowBytes, int bits, int height, int x, int y,
                 const QList<QRgb> &table)
{
    const auto *row = reinterpret_cast<const uchar *>(bytes.constData()) + bitsOffset +
                      qsizetype(height - 1 - y) * rowBytes;
    if (bits == 4) {
        const uchar pair = row[x / 2];
        // The left pixel of a pair is in the high four bits: x 4 and x 5 share byte 2, high half
        // first.
        const int index = (x % 2 == 0) ? pair >> 4 : pair & 0x0f;
        // An index beyond the table gives 0, whose zero alpha can never equal the opaque colour
        // the caller compares with.
        return index < table.size() ? table[index] : 0;
    }
    const uchar *bgr = row + 3 * x;
    return qRgb(bgr[2], bgr[1], bgr[0]);
}

bool checkStored(const QImage &image, const QString &path, int bits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path, "cannot be read back");
    const QByteArray bytes = file.readAll();

    const QList<QRgb> table = bits == 4 ? image.colorTable() : QList<QRgb>();
    // Rows are padded to whole 4-byte units: 41 pixels at 4 bits are 164 bits, which round up to 6
    // units, or 24 bytes.
    const int rowBytes = ((image.width() * bits + 31) / 32) * 4;
    // With 16 colours the pixels start at 14 + 40 + 64 = 118; without a table, at 54.
    const int bitsOffset = kFileHeaderSize + kInfoHeaderSize + 4 * int(table.size());
    const qsizetype expectedSize = bitsOffset + qsizetype(rowBytes) * image.height();

    if (bytes.size() != expectedSize)
        return fail(path, "has an unexpected file size");
    if (!bytes.startsWith("BM") || u32(bytes, 2) != quint32(expectedSize) ||
        u32(bytes, 10) != quint32(bitsOffset))
        return fail(path, "has a bad file header");
    if (u32(bytes, 14) != kInfoHeaderSize)
        return fail(path, "does not have a 40-byte information header");
    // A positive height means the rows are stored bottom row first.
    if (s32(bytes, 18) != image.width() || s32(bytes, 22) != image.height())
        return fail(path, "has the wrong size or row order");
    // One plane, the chosen depth, and compression 0, which means plain uncompressed rows.
    if (u16(bytes, 26) != 1 || u16(bytes, 28) != bits || u32(bytes, 30) != 0)
        return fail(path, "has the wrong depth or is compressed");
    if (bits == 4 && u32(bytes, 46) != quint32(table.size()))
        return fail(path, "declares the wrong number of colours");

    for (int i = 0; i < table.size(); ++i) {
        const auto *entry =
            reinterpret_cast<const uchar *>(bytes.constData()) + kFileHeaderSize + kInfoHeaderSize + 4 * i;
        // Entries are stored blue, green, red and a fourth byte that is not compared.
        if (qRgb(entry[2], entry[1], entry[0]) != (table[i] | 0xff000000u))
            return fail(path, "has a colour table out of order");
    }

    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Neither depth stores alpha, so the picture's colour is made opaque before comparing.
            if (storedPixel(bytes, bitsOffset, rowBytes, bits, image.height(), x, y, table) !=
                (image.pixel(x, y) | 0xff000000u))
                return fail(path, "stores pixels that differ from the picture");
        }
    }
    return true;
}

} // namespace

bool writeBmp(const QImage &image, const QString &path)
{
    int bits = 0;
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= 16)
        bits = 4;
    else if (image.format() == QImage::Format_RGB32)
        bits = 24;
    else
        return fail(path, "is neither a 16-colour indexed nor an RGB32 picture");

    QImageWriter writer(path, "bmp");
    if (!writer.write(image))
        return fail(path, qPrintable(writer.errorString()));
    return checkStored(image, path, bits);
}

} // namespace art
