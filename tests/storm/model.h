// What the storm expects of the game, written down independently of the game's own tables: where
// every picture of the scene lies and what a press there reaches, which verbs each menu lists in each
// puzzle state, and which boxes each verb shows in which state.
#pragma once

#include <forms/form.h>

#include <QRect>
#include <QStringList>
#include <array>

namespace storm {

inline const QString kBurning = QStringLiteral("s1burning");
inline const QString kCarrying = QStringLiteral("s1carrying");
inline const QString kDoused = QStringLiteral("s1doused");
inline const QString kWon = QStringLiteral("s1won");
// Between the two boxes of "Pick up" on the bucket: the bucket is in the slot, "Use water" not yet listed.
inline const QString kBetween = QStringLiteral("between the bucket's boxes");
inline const QString kInvalid = QStringLiteral("no puzzle state");
inline const QString kEnded = QStringLiteral("ended");

// The flags that carry the puzzle, read from the scene window.
struct Flags
{
    bool water = false, item = false, useWater = false, fire1 = false, fire2 = false, out = false,
         quib = false, timer1 = false, timer2 = false;

    static Flags of(const forms::Form &scene)
    {
        Flags f;
        f.water = scene.image("water").isVisible();
        f.item = scene.image("s1item1").isVisible();
        f.useWater = scene.menuItem("s1fireuse").isVisible();
        f.fire1 = scene.image("fire1").isVisible();
        f.fire2 = scene.image("fire2").isVisible();
        f.out = scene.image("out").isVisible();
        f.quib = scene.image("quib").isVisible();
        f.timer1 = scene.timer("timefire1").isEnabled();
        f.timer2 = scene.timer("timefire2").isEnabled();
        return f;
    }

    bool operator==(const Flags &) const = default;

    // Exactly one frame shown, and its own timer the only one enabled.
    bool burning() const
    {
        return (fire1 && timer1 && !fire2 && !timer2) || (fire2 && timer2 && !fire1 && !timer1);
    }
    bool fireOut() const { return !fire1 && !fire2 && !timer1 && !timer2; }

    QString state() const
    {
        if (water && !item && !useWater && burning() && !out && !quib)
            return kBurning;
        if (!water && item && !useWater && burning() && !out && !quib)
            return kBetween;
        if (!water && item && useWater && burning() && !out && !quib)
            return kCarrying;
        if (!water && !item && useWater && fireOut() && out && !quib)
            return kDoused;
        if (!water && !item && useWater && fireOut() && out && quib)
            return kWon;
        return kInvalid;
    }

    QString describe() const
    {
        auto on = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        return QStringLiteral(
                   "water %1 slot %2 useWater %3 fire1 %4 fire2 %5 out %6 quib %7 timefire1 %8 timefire2 %9")
            .arg(on(water), on(item), on(useWater), on(fire1), on(fire2), on(out), on(quib), on(timer1),
                 on(timer2));
    }
};

// A picture of the scene, in pixels, front-most first; the menu its press opens, if any.
// The pointer over it: the crosshair, or the window's own, the arrow.
struct Picture
{
    const char *name;
    QRect rect;
    const char *menu;
    Qt::CursorShape pointer;
};

inline const std::array<Picture, 8> kScenePictures = {{
    {"quib", QRect(415, 370, 40, 44), nullptr, Qt::ArrowCursor},
    {"out", QRect(315, 380, 78, 64), "laout", Qt::CrossCursor},
    {"s1item1", QRect(10, 10, 41, 32), nullptr, Qt::CrossCursor},
    {"water", QRect(205, 255, 45, 37), "s1water", Qt::CrossCursor},
    {"fire2", QRect(313, 339, 86, 106), "s1fire", Qt::CrossCursor},
    {"fire1", QRect(311, 339, 92, 106), "s1fire", Qt::ArrowCursor},
    {"Image2", QRect(209, 59, 41, 39), "s1sun", Qt::CrossCursor},
    {"Image1", QRect(5, 50, 640, 400), nullptr, Qt::ArrowCursor},
}};

inline const QStringList kMenus = {"s1sun", "s1fire", "s1water", "laout"};

// The topmost visible picture at a point of the scene's surface, or none.
inline const Picture *pictureAt(const forms::Form &scene, QPoint at)
{
    for (const Picture &picture : kScenePictures)
        if (picture.rect.contains(at) && scene.image(picture.name).isVisible())
            return &picture;
    return nullptr;
}

// The verbs a menu lists in a state; empty where no press can open it.
inline QStringList listing(const QString &menu, const QString &state)
{
    const QStringList lookPick = {"Look at", "Pick up"};
    const bool before = state == kBurning || state == kCarrying || state == kDoused;
    if (menu == "s1sun" && before)
        return lookPick;
    if (menu == "s1fire" && state == kBurning)
        return {"Look at", "Search"};
    if (menu == "s1fire" && state == kCarrying)
        return {"Look at", "Search", "Use water"};
    if (menu == "s1water" && state == kBurning)
        return lookPick;
    if (menu == "laout" && state == kDoused)
        return lookPick;
    return {};
}

// Every text the player reads in a box, written out here rather than taken from the game, so that a
// slip in the game's own texts shows.
namespace text {
inline const QString kLookAt = QStringLiteral("Look at...");
inline const QString kPickUp = QStringLiteral("Pick up...");
inline const QString kSearch = QStringLiteral("Search...");
inline const QString kQuibGame = QStringLiteral("Quib Game");
inline const QString kSunLook = QStringLiteral("It's the sun. It's quite bright.");
inline const QString kSunPickUp = QStringLiteral("Umm, no I don't think I can pick up the sun.");
inline const QString kFireLook = QStringLiteral("It's a campfire. Looks innocent to me.");
inline const QString kFireSearch =
    QStringLiteral("Hmm. Let's see. There appears to be some metallic object right in "
                   "the fire. If I could put out these flames, i might get to it.");
inline const QString kWaterLook = QStringLiteral("It's a bucket filled with water. Could be useful.");
inline const QString kWaterPickUp = QStringLiteral("Hmm, okay. It could come in handy.");
inline const QString kWaterPickedUp = QStringLiteral("Picked up the Bucket of Water!");
inline const QString kOutLook =
    QStringLiteral("It's a washed out campfire... hmm... There's a Zubball in there.");
inline const QString kOutPickUp =
    QStringLiteral("Hey! It's a Zubball! Let's open it up... HUN?!? IT'S QUIB! HORAAYY!");
inline const QString kWin = QStringLiteral("You win.");
inline const QString kStory = QStringLiteral("After many long years of searching for rare Zubbit, you've "
                                             "finally become a Zubbit Master. But a new specie of "
                                             "Zubbit has been discovered. It's name.. Quib. To stay a Zubbit "
                                             "Master, you'll need Quib. Are you ready to begin "
                                             "your quest for Quib?");
} // namespace text

struct BoxText
{
    QString title;
    QString text;
    bool operator==(const BoxText &) const = default;
};

// What a verb does: the boxes it shows, the puzzle state while each is open, the state it leaves.
struct VerbRun
{
    QList<BoxText> boxes;
    QStringList during;
    QString after;
};

// The run of a verb chosen in a state; an empty `after` where the verb cannot be chosen there.
inline VerbRun verbRun(const QString &item, const QString &state)
{
    using namespace text;
    auto answer = [&](const QString &title, const QString &prompt) {
        return VerbRun{{{title, prompt}}, {state}, state};
    };
    const bool sunThere = state == kBurning || state == kCarrying || state == kDoused;
    const bool fireThere = state == kBurning || state == kCarrying;
    if (item == "s1sunl" && sunThere)
        return answer(kLookAt, kSunLook);
    if (item == "s1sunp" && sunThere)
        return answer(kPickUp, kSunPickUp);
    if (item == "s1firel" && fireThere)
        return answer(kLookAt, kFireLook);
    if (item == "s1fires" && fireThere)
        return answer(kSearch, kFireSearch);
    if (item == "s1waterl" && state == kBurning)
        return answer(kLookAt, kWaterLook);
    if (item == "s1waterp" && state == kBurning)
        return {{{kPickUp, kWaterPickUp}, {kPickUp, kWaterPickedUp}}, {kBurning, kBetween}, kCarrying};
    if (item == "s1fireuse" && state == kCarrying)
        return {{}, {}, kDoused};
    if (item == "looky" && state == kDoused)
        return answer(kLookAt, kOutLook);
    if (item == "pickupy" && state == kDoused)
        return {{{kPickUp, kOutPickUp}, {kQuibGame, kWin}}, {kWon, kWon}, kEnded};
    return {};
}

// Every title and text pair a box of the game may show.
inline bool isGameBox(const BoxText &box)
{
    using namespace text;
    const QList<BoxText> all = {
        {kLookAt, kSunLook},   {kPickUp, kSunPickUp},   {kLookAt, kFireLook},      {kSearch, kFireSearch},
        {kLookAt, kWaterLook}, {kPickUp, kWaterPickUp}, {kPickUp, kWaterPickedUp}, {kLookAt, kOutLook},
        {kPickUp, kOutPickUp}, {kQuibGame, kWin},
    };
    return all.contains(box);
}

} // namespace storm
