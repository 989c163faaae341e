// The game's pictures and icon, built into the executable: converted from their stored files when the
// game is built (assets/converter), and drawn straight from the program's read-only data. Each function
// returns a picture over the same pixels every time; none is decoded or copied.
//
// This is the one list of the pictures: each line `QImage <function>(); // <stored file>` names a
// picture's function and its file under assets/. The build reads these lines (assets/CMakeLists.txt)
// to convert each file into its function, and gives the same files to the tests that check them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace assets {

QImage title();           // pictures/title.bmp
QImage background();      // pictures/background.bmp
QImage sun();             // pictures/sun.bmp
QImage fire1();           // pictures/fire1.gif
QImage fire2();           // pictures/fire2.gif
QImage bucket();          // pictures/bucket.gif
QImage inventoryBucket(); // pictures/bucket.bmp
QImage washedOut();       // pictures/washedout.gif
QImage quib();            // pictures/quib.jpg
// The window icon's 16 and 32 pixel images.
QImage icon16(); // icon/16x16/doreruda.png
QImage icon32(); // icon/32x32/doreruda.png
// The font every text is drawn in, the game's own family, in two TrueType faces (regular and bold)
// of the printable ASCII characters and the f-ligatures, made from DejaVu Sans.
QString fontFamily();
QByteArray font();
QByteArray boldFont();

} // namespace assets
