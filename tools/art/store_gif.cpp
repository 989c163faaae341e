// Writes an indexed picture as a still GIF89a with its own colour table and a transparent colour.
#include "store.h"

#include <gif_lib.h>

#include <QFile>
#include <vector>

namespace art {

namespace {

// giflib hands the encoded bytes to this, with the open QFile as its user data.
int writeBytes(GifFileType *gif, const GifByteType *bytes, int length)
{
    auto *file = static_cast<QFile *>(gif->UserData);
    return int(file->write(reinterpret_cast<const char *>(bytes), length));
}

// GIF colour tables hold a power of two entries; the pictures use 16 or 256.
int tableSize(int colours)
{
    int size = 2;
    while (size < colours)
        size *= 2;
    return size;
}

} // namespace

bool writeGif(const QImage &indexed, int transparentIndex, const QString &path)
{
    if (indexed.format() != QImage::Format_Indexed8 || indexed.colorCount() == 0 ||
        indexed.colorCount() > 256 || transparentIndex < 0 || transparentIndex >= indexed.colorCount())
        return false;

    const QList<QRgb> colours = indexed.colorTable();
    const int size = tableSize(indexed.colorCount());
    ColorMapObject *map = GifMakeMapObject(size, nullptr);
    if (!map)
        return false;
    for (int i = 0; i < size; ++i) {
        // Padding entries of a table that is not a power of two stay white, like the unused ones.
        const QRgb c = i < colours.size() ? colours[i] : qRgb(255, 255, 255);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    QFile file(path);
    int error = 0;
    GifFileType *gif = file.open(QIODevice::WriteOnly) ? EGifOpen(&file, writeBytes, &error) : nullptr;
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    // The graphic control extension needs the 89a header, which giflib only picks by itself
    // for pictures built in memory.
    EGifSetGifVersion(gif, true);

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = 0;
    control.TransparentColor = transparentIndex;
    GifByteType controlBytes[4];
    const size_t controlLength = EGifGCBToExtension(&control, controlBytes);

    const int width = indexed.width();
    const int height = indexed.height();
    // No global table: the colour resolution still has to be given and is that of the local table.
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK &&
              EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(controlLength), controlBytes) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, map) == GIF_OK;
    std::vector<GifPixelType> line(width);
    for (int y = 0; ok && y < height; ++y) {
        const uchar *row = indexed.constScanLine(y);
        std::copy(row, row + width, line.begin());
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok;
}

} // namespace art
