// The writers that turn drawn pictures into the game's stored picture files.
// Each returns false when the file cannot be written or does not come out as expected.
#pragma once

#include <QImage>
#include <QString>

namespace art {

// Windows BMP with a 40-byte information header, uncompressed. A Format_Indexed8 image
// with at most 16 colours is stored at 4 bits per pixel with exactly its colour table,
// in order; a Format_RGB32 image is stored at 24 bits per pixel.
bool writeBmp(const QImage &image, const QString &path);

// GIF89a holding one image: no global colour table, a local table of the image's colour
// count (16 or 256), one graphic control extension marking transparentIndex, not interlaced.
bool writeGif(const QImage &indexed, int transparentIndex, const QString &path);

// Progressive JFIF JPEG.
bool writeProgressiveJpeg(const QImage &image, const QString &path);

} // namespace art
