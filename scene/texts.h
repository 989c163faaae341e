// Every text the scene window shows, as the player reads it.
#pragma once

#include <QString>

namespace scene {

inline const QString kCaption = QStringLiteral("QUIB - The Quest for #419");
// What a screen reader says of the window.
inline const QString kDescription = QStringLiteral("The farmyard, where the quest begins");

// The two buttons.
inline const QString kQuit = QStringLiteral("&Quit");
inline const QString kAbout = QStringLiteral("&About");

// What a screen reader calls the things of the scene; both frames of the campfire are one thing.
inline const QString kFarmyardName = QStringLiteral("Farmyard");
inline const QString kSunName = QStringLiteral("Sun");
inline const QString kCampfireName = QStringLiteral("Campfire");
inline const QString kBucketName = QStringLiteral("Bucket of water");
inline const QString kWashedOutName = QStringLiteral("Washed-out campfire");
inline const QString kInventoryBucketName = QStringLiteral("Bucket of water in the inventory");
inline const QString kQuibName = QStringLiteral("Quib");

// The verb menus and their items; "&" marks no access key in them.
inline const QString kSunMenu = QStringLiteral("Sun");
inline const QString kFireMenu = QStringLiteral("Fire");
inline const QString kWaterMenu = QStringLiteral("Water");
inline const QString kOutMenu = QStringLiteral("Out");
inline const QString kLookAt = QStringLiteral("Look at");
inline const QString kPickUp = QStringLiteral("Pick up");
inline const QString kSearch = QStringLiteral("Search");
inline const QString kUseWater = QStringLiteral("Use water");

// Box titles: the verb's caption and three full stops.
inline const QString kLookAtTitle = QStringLiteral("Look at...");
inline const QString kPickUpTitle = QStringLiteral("Pick up...");
inline const QString kSearchTitle = QStringLiteral("Search...");

inline const QString kSunLook = QStringLiteral("It's the sun. It's quite bright.");
inline const QString kSunPickUp = QStringLiteral("Umm, no I don't think I can pick up the sun.");
inline const QString kFireLook = QStringLiteral("It's a campfire. Looks innocent to me.");
inline const QString kFireSearch = QStringLiteral(
    "Hmm. Let's see. There appears to be some metallic object right in the fire. If I could put out these "
    "flames, i might get to it.");
inline const QString kWaterLook = QStringLiteral("It's a bucket filled with water. Could be useful.");
inline const QString kWaterPickUp = QStringLiteral("Hmm, okay. It could come in handy.");
inline const QString kWaterPickedUp = QStringLiteral("Picked up the Bucket of Water!");
inline const QString kOutLook =
    QStringLiteral("It's a washed out campfire... hmm... There's a Zubball in there.");
inline const QString kOutPickUp =
    QStringLiteral("Hey! It's a Zubball! Let's open it up... HUN?!? IT'S QUIB! HORAAYY!");
inline const QString kWin = QStringLiteral("You win.");

} // namespace scene
