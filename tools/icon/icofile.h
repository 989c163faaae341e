// Encodes palette grids as a Windows icon file: a directory followed by one device-independent
// bitmap per image, each with its colour table, colour bits and transparency mask.
#pragma once

#include "iconart.h"

#include <QByteArray>

#include <vector>

namespace IcoFile {

struct Image
{
    IconArt::PixelGrid grid;
    int bitsPerPixel; // 1 (black and white) or 4 (the standard 16 colours)
};

// One image as it is stored in the file and in an executable's icon resource.
QByteArray encodeImage(const Image &image);

// The whole file, images in the order given.
QByteArray encodeFile(const std::vector<Image> &images);

} // namespace IcoFile
