// The game's pictures and icon, built into the executable: converted from their stored files when the
// game is built (tools/pictures), and drawn straight from the program's read-only data. Each function
// returns a picture over the same pixels every time; none is decoded or copied.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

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

// Where the stored pictures are found among the resources.
inline const QString kTitle = QStringLiteral(":/pictures/title.bmp");
inline const QString kBackground = QStringLiteral(":/pictures/background.bmp");
inline const QString kSun = QStringLiteral(":/pictures/sun.bmp");
inline const QString kFire1 = QStringLiteral(":/pictures/fire1.gif");
inline const QString kFire2 = QStringLiteral(":/pictures/fire2.gif");
inline const QString kBucket = QStringLiteral(":/pictures/bucket.gif");
inline const QString kInventoryBucket = QStringLiteral(":/pictures/bucket.bmp");
inline const QString kWashedOut = QStringLiteral(":/pictures/washedout.gif");
inline const QString kQuib = QStringLiteral(":/pictures/quib.jpg");
// The icon's 16 and 32 pixel images, as PNG: Qt reads those without loading a plug-in at start.
inline const QStringList kIcon = {QStringLiteral(":/icon/16x16/doreruda.png"),
                                  QStringLiteral(":/icon/32x32/doreruda.png")};

} // namespace assets
