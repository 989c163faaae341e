// The game's pictures, each drawn by one function from named shapes.
// Every function returns the finished picture at its stored pixel size;
// main.cpp hands them to the writers in store.h.
#pragma once

#include <QImage>
#include <QRgb>
#include <array>

namespace art {

// The 16-colour palette shared by the scene's 4-bit pictures and the bucket GIF, in stored order.
enum Scene : int {
    Black = 0,        // 000000
    MidGrey = 1,      // 777777
    Tan = 2,          // CC8855
    NearBlack = 3,    // 001111
    Blue = 4,         // 4455FF
    DarkGreen = 5,    // 008800
    Brown = 6,        // BB5500
    Red = 7,          // DD0000
    Orange = 8,       // FF9900
    Yellow = 9,       // FFEE00
    BrightGreen = 10, // 00EE00
    PalePink = 11,    // FFBBAA
    Magenta = 12,     // FF22AA
    SkyBlue = 13,     // 7788FF
    LightGrey = 14,   // CCCCCC
    White = 15,       // FFFFFF
};

inline const std::array<QRgb, 16> kScenePalette = {
    0xff000000, 0xff777777, 0xffcc8855, 0xff001111, 0xff4455ff, 0xff008800, 0xffbb5500, 0xffdd0000,
    0xffff9900, 0xffffee00, 0xff00ee00, 0xffffbbaa, 0xffff22aa, 0xff7788ff, 0xffcccccc, 0xffffffff,
};

// Scene palette pictures: QImage::Format_Indexed8 with exactly the 16 scene colours as colour table.
QImage drawBackground(); // 640 x 400, drawn at 320 x 200 and doubled into 2 x 2 blocks
QImage drawSun();        // 41 x 39
QImage drawBucket();     // 45 x 37, white (index 15) around the pail

// Campfire pictures: Format_Indexed8 with a 256-entry colour table.
QImage drawFire1();     // 92 x 106, index 9 transparent
QImage drawFire2();     // 86 x 106, index 9 transparent
QImage drawWashedOut(); // 78 x 64, index 19 transparent

// Full colour pictures: Format_RGB32.
QImage drawCreature(); // 36 x 40, on opaque white
QImage drawTitle();    // 174 x 59, on white, holds drawCreature() at x 115, y 0

} // namespace art
