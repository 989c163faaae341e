// The game's pictures and icon, built into the executable: converted from their stored files when the
// game is built (tools/pictures), and drawn straight from the program's read-only data. Each function
// returns a picture over the same pixels every time; none is decoded or copied.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace assets {

QImage title();
QImage background();
QImage sun();
QImage fire1();
QImage fire2();
QImage bucket();
QImage inventoryBucket();
QImage washedOut();
QImage quib();
// The window icon's 16 and 32 pixel images.
QImage icon16();
QImage icon32();
// The font every text is drawn in, the game's own family, in two TrueType faces (regular and bold)
// of the printable ASCII characters and the f-ligatures, made from DejaVu Sans.
QString fontFamily();
QByteArray font();
QByteArray boldFont();

} // namespace assets
