// Writes a full-colour picture as a progressive JFIF JPEG with 4:2:0 chroma sampling.
#include "store.h"

#include <QFile>
#include <QImageWriter>

namespace art {

namespace {

// High enough that the creature's thin outlines and pale pink stay free of ringing.
constexpr int kJpegQuality = 95;

// Reads back the frame header: progressive (SOF2), three components, luma 2 x 2, chroma 1 x 1.
bool isProgressive420(const QByteArray &bytes)
{
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : uchar(0); };
    // Walk the marker segments up to the first frame header.
    for (qsizetype i = 2; byte(i) == 0xff && i + 4 <= bytes.size();) {
        const uchar marker = byte(i + 1);
        if (marker == 0xc2) {
            const auto sampling = [&](int component) { return byte(i + 11 + 3 * component); };
            return byte(i + 9) == 3 && sampling(0) == 0x22 && sampling(1) == 0x11 && sampling(2) == 0x11;
        }
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return false; // some other kind of frame
        i += 2 + (byte(i + 2) << 8 | byte(i + 3));
    }
    return false;
}

} // namespace

bool writeProgressiveJpeg(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    // Qt's JPEG writer stores three YCbCr components with the luma sampled 2 x 2 and the
    // chroma 1 x 1, the 4:2:0 layout the game's pictures use.
    QImageWriter writer(path, "jpeg");
    writer.setQuality(kJpegQuality);
    writer.setProgressiveScanWrite(true);
    writer.setOptimizedWrite(true);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isProgressive420(file.readAll());
}

} // namespace art
