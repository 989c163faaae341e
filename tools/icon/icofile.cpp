// Writes the icon file's bytes by hand: the format is small and fixed, and writing it ourselves
// keeps the image order, bit depths and sizes exactly as the executable's icon group needs them.
#include "icofile.h"

#include <cstdint>

namespace IcoFile {

namespace {

void putU8(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
}

void putU16(QByteArray &out, int value)
{
    putU8(out, value);
    putU8(out, value >> 8);
}

void putU32(QByteArray &out, qsizetype value)
{
    const auto v = static_cast<std::uint32_t>(value);
    putU16(out, static_cast<int>(v & 0xFFFF));
    putU16(out, static_cast<int>(v >> 16));
}

// Bitmap rows are padded to whole 32-bit words.
int rowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// The value a cell takes in the colour bits. Transparent cells hold 0 (black), so that the mask
// alone decides what shows: with the mask bit set, the screen is kept unchanged.
int pixelValue(int cell, int bitsPerPixel)
{
    if (cell == IconArt::Transparent)
        return 0;
    if (bitsPerPixel == 1)
        return IconArt::monochrome(cell) == IconArt::White ? 1 : 0;
    return cell;
}

// Packs rows bottom row first, leftmost pixel in the highest bits, as the format stores them.
void putPlane(QByteArray &out, const IconArt::PixelGrid &grid, int bitsPerPixel, bool mask)
{
    const int size = grid.size();
    const int perByte = 8 / bitsPerPixel;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(rowBytes(size, bitsPerPixel), '\0');
        for (int x = 0; x < size; ++x) {
            const int cell = grid.at(x, y);
            const int value = mask ? (cell == IconArt::Transparent ? 1 : 0) : pixelValue(cell, bitsPerPixel);
            const int shift = 8 - bitsPerPixel * (x % perByte + 1);
            row[x / perByte] = static_cast<char>(row[x / perByte] | (value << shift));
        }
        out.append(row);
    }
}

} // namespace

QByteArray encodeImage(const Image &image)
{
    const int size = image.grid.size();
    const int bpp = image.bitsPerPixel;
    const int colourBytes = rowBytes(size, bpp) * size;
    const int maskBytes = rowBytes(size, 1) * size;

    QByteArray out;
    // BITMAPINFOHEADER. The height counts the colour bits and the mask, so it is doubled.
    putU32(out, 40);
    putU32(out, size);
    putU32(out, 2 * size);
    putU16(out, 1);   // planes
    putU16(out, bpp); // bits per pixel
    putU32(out, 0);   // uncompressed
    putU32(out, colourBytes + maskBytes);
    putU32(out, 0); // horizontal resolution: unused by icons
    putU32(out, 0); // vertical resolution
    putU32(out, 0); // colours used: all that the bit depth allows
    putU32(out, 0); // important colours: all

    // Colour table as blue, green, red, reserved.
    const auto putColour = [&out](QRgb rgb) {
        putU8(out, qBlue(rgb));
        putU8(out, qGreen(rgb));
        putU8(out, qRed(rgb));
        putU8(out, 0);
    };
    if (bpp == 1) {
        putColour(IconArt::standardPalette[IconArt::Black]);
        putColour(IconArt::standardPalette[IconArt::White]);
    } else {
        for (QRgb rgb : IconArt::standardPalette)
            putColour(rgb);
    }

    putPlane(out, image.grid, bpp, false);
    putPlane(out, image.grid, 1, true);
    return out;
}

QByteArray encodeFile(const std::vector<Image> &images)
{
    constexpr int directoryBytes = 6;
    constexpr int entryBytes = 16;

    std::vector<QByteArray> encoded;
    for (const Image &image : images)
        encoded.push_back(encodeImage(image));

    QByteArray out;
    putU16(out, 0); // reserved
    putU16(out, 1); // resource type: icon
    putU16(out, static_cast<int>(images.size()));

    qsizetype offset = directoryBytes + entryBytes * static_cast<qsizetype>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].grid.size();
        putU8(out, size);
        putU8(out, size);
        putU8(out, 1 << images[i].bitsPerPixel); // colour count
        putU8(out, 0);                           // reserved
        putU16(out, 1);                          // planes
        putU16(out, images[i].bitsPerPixel);
        putU32(out, encoded[i].size());
        putU32(out, offset);
        offset += encoded[i].size();
    }
    for (const QByteArray &bytes : encoded)
        out.append(bytes);
    return out;
}

} // namespace IcoFile
