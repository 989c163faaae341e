// Shared pieces of the three campfire pictures: their colour tables, the 2 x 2 block canvas
// and the pile of logs that lies in the same place under every frame.
#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

namespace art::campfire {

// Colours of the burning campfire, in the order of its colour table.
enum FireIndex : int {
    NearBlack = 0,
    DarkGrey = 1,
    Brown = 2,
    LightBrown = 3,
    Red = 4,
    Orange = 5,
    PalePink = 6,
    Yellow = 7,
    NearWhite = 8,
    White = 9, // transparent
};

// 256 entries: the ten fire colours, the rest white.
QList<QRgb> fireTable();
// 256 entries: the fire colours with the grey smoke shades among them, the rest white.
QList<QRgb> washedOutTable();

inline QRgb fireColour(FireIndex index)
{
    static const QList<QRgb> table = fireTable();
    return table.at(index);
}

// A coarse canvas: each of its pixels becomes a 2 x 2 block of the stored picture.
// Undrawn pixels stay fully transparent.
QImage coarseCanvas(int storedWidth, int storedHeight);
QImage doubled(const QImage &coarse);

// Draws the log pile as it lies in the first frame, moved by shiftX coarse pixels.
void drawLogs(QImage &coarse, int shiftX);

// The log pile of the first frame at stored size (92 x 106), transparent around it.
QImage logPicture();

// Maps each pixel's colour to its entry in table; transparent pixels get transparentIndex.
// Every opaque colour used must be in the table.
QImage toIndexed(const QImage &drawing, const QList<QRgb> &table, int transparentIndex);

} // namespace art::campfire
