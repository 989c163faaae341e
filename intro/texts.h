// Every text the intro window shows, as the player reads it.
#pragma once

#include <QString>

namespace intro {

inline const QString kCaption = QStringLiteral("QUIB - The Quest for #419");
// What a screen reader calls the story's box and the title picture; it reads the story itself as
// what the window is, at once when the window opens.
inline const QString kStoryName = QStringLiteral("The story of the quest");
inline const QString kTitleName =
    QStringLiteral("Title picture: QUIB, The quest for the 419th Zubbit, with the creature Quib");
inline const QString kBegin = QStringLiteral("&BEGIN >");
inline const QString kStory = QStringLiteral(
    "After many long years of searching for rare Zubbit, you've finally become a Zubbit Master. But a new "
    "specie of Zubbit has been discovered. It's name.. Quib. To stay a Zubbit Master, you'll need Quib. Are "
    "you ready to begin your quest for Quib?");

} // namespace intro
