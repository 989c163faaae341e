// Where the game's embedded pictures are found.
#pragma once

#include <QString>
#include <QStringList>

namespace assets {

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
