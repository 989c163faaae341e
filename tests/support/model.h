// What every test expects of the game, written down from the game's rules and not taken from its own
// tables: the texts the player reads, where each thing of both windows lies, which menus and verbs
// each puzzle state offers, what each verb shows and where it leads, and the flags of the scene that
// carry the puzzle. A slip in the game's texts, places or rules thus shows as a difference from here.
// Data and rules only, with nothing of the run time: the asset tests read it as the game's tests do
// (sceneflags.h reads its flags off a real window), and the benchmark's X client its places.
#pragma once

#include "places.h"

#include <QLine>
#include <QRect>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace model {

// ---- Texts, verbatim -----------------------------------------------------------------------------

inline const QString kCaption = QStringLiteral("QUIB - The Quest for #419"); // both windows
// What a screen reader says the scene is, beside the caption both windows share (the intro is its
// story), what it calls the intro's story box, and what the intro's title picture shows.
inline const QString kStoryBoxName = QStringLiteral("The story of the quest");
inline const QString kSceneDescription = QStringLiteral("The farmyard, where the quest begins");
inline const QString kTitlePictureName =
    QStringLiteral("Title picture: QUIB, The quest for the 419th Zubbit, with the creature Quib");
inline const QString kAppTitle = QStringLiteral("Quib Game");

inline const QString kBegin = QStringLiteral("&BEGIN >");
inline const QString kStory = QStringLiteral("After many long years of searching for rare Zubbit, you've "
                                             "finally become a Zubbit Master. But a new specie of "
                                             "Zubbit has been discovered. It's name.. Quib. To stay a Zubbit "
                                             "Master, you'll need Quib. Are you ready to begin "
                                             "your quest for Quib?");
inline const QString kQuit = QStringLiteral("&Quit");
inline const QString kAbout = QStringLiteral("&About");

// Verbs as the popups list them, and the titles of their boxes.
inline const QString kLookAt = QStringLiteral("Look at");
inline const QString kPickUp = QStringLiteral("Pick up");
inline const QString kSearch = QStringLiteral("Search");
inline const QString kUseWater = QStringLiteral("Use water");
inline const QString kLookAtTitle = QStringLiteral("Look at...");
inline const QString kPickUpTitle = QStringLiteral("Pick up...");
inline const QString kSearchTitle = QStringLiteral("Search...");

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

// ---- Places, in pixels (places.h) ---------------------------------------------------------------

constexpr QRect rect(places::Rect r)
{
    return QRect(r.left, r.top, r.width, r.height);
}

struct Button
{
    const char *name;
    QRect rect;
    QString caption;
    Qt::Key accessKey;
};

struct Segment
{
    const char *name;
    QLine ends;
};

// The intro window: its client area on the screen and its elements.
inline const QRect kIntroClientArea = rect(places::kIntroClientArea);
inline const QRect kStoryBox = rect(places::kStoryBox); // txtIntro
inline const Button kBeginButton{"cmdIntro", rect(places::kBeginButton), kBegin, Qt::Key_B};
inline const QRect kTitlePicture = rect(places::kTitlePicture); // Image2, drawn at its natural size
inline const Segment kSeparator{"Line1", QLine(5, 75, 230, 75)};

// A picture of the scene: where it lies, its picture's own size, whether it is shown at start, the
// menu a left press on it opens, the pointer over it (the crosshair, or the window's own: the arrow),
// and what a screen reader calls it (the two frames of the fire are one thing).
struct Picture
{
    const char *name;
    QRect rect;
    QSize pictureSize;
    bool visibleAtStart;
    const char *menu;
    Qt::CursorShape pointer;
    QString accessibleName;
};

inline const QRect kSceneClientArea = rect(places::kSceneClientArea);

// Front-most first: the order in which a press looks for what it reaches.
inline const std::array<Picture, 8> kScenePictures = {{
    {"quib", rect(places::kQuib), QSize(36, 40), false, nullptr, Qt::ArrowCursor, "Quib"},
    {"out", rect(places::kWashedOut), QSize(78, 64), false, "laout", Qt::CrossCursor, "Washed-out campfire"},
    {"s1item1", rect(places::kInventoryBucket), QSize(45, 37), false, nullptr, Qt::CrossCursor,
     "Bucket of water in the inventory"},
    {"water", rect(places::kBucket), QSize(45, 37), true, "s1water", Qt::CrossCursor, "Bucket of water"},
    {"fire2", rect(places::kFire2), QSize(86, 106), false, "s1fire", Qt::CrossCursor, "Campfire"},
    {"fire1", rect(places::kFire1), QSize(92, 106), true, "s1fire", Qt::ArrowCursor, "Campfire"},
    {"Image2", rect(places::kSun), QSize(41, 39), true, "s1sun", Qt::CrossCursor, "Sun"},
    {"Image1", rect(places::kFarmyard), QSize(640, 400), true, nullptr, Qt::ArrowCursor, "Farmyard"},
}};

// The creature stands unscaled inside a border this wide on every side.
inline constexpr int kCreatureBorder = 2;
// The stored pictures of the creature and of the bucket in the inventory slot.
inline const QString kCreaturePicture = QStringLiteral(":/pictures/quib.jpg");
inline const QString kSlotPicture = QStringLiteral(":/pictures/bucket.bmp");

// First in the tab order first.
inline const std::array<Button, 2> kSceneButtons = {{
    {"Command1", rect(places::kQuitButton), kQuit, Qt::Key_Q},
    {"Command2", rect(places::kAboutButton), kAbout, Qt::Key_A},
}};

// The inventory frame: one closed rectangle from (5,5) to (565,45).
inline const std::array<Segment, 4> kInventoryFrame = {{
    {"Line1", QLine(5, 5, 5, 45)},
    {"Line2", QLine(5, 45, 565, 45)},
    {"Line3", QLine(565, 5, 565, 45)},
    {"Line4", QLine(565, 5, 5, 5)},
}};

struct Item
{
    const char *name;
    QString caption;
    bool visibleAtStart;
};

struct Menu
{
    const char *name;
    QString caption; // never shown: the menus serve only as popups
    std::vector<Item> items;
};

inline const std::array<Menu, 4> kMenus = {{
    {"s1sun", QStringLiteral("Sun"), {{"s1sunl", kLookAt, true}, {"s1sunp", kPickUp, true}}},
    {"s1fire",
     QStringLiteral("Fire"),
     {{"s1firel", kLookAt, true}, {"s1fires", kSearch, true}, {"s1fireuse", kUseWater, false}}},
    {"s1water", QStringLiteral("Water"), {{"s1waterl", kLookAt, true}, {"s1waterp", kPickUp, true}}},
    {"laout", QStringLiteral("Out"), {{"looky", kLookAt, true}, {"pickupy", kPickUp, true}}},
}};

inline constexpr int kFireInterval = 2500; // ms, each frame's turn

inline const Picture &picture(const QString &name)
{
    for (const Picture &p : kScenePictures)
        if (name == QLatin1String(p.name))
            return p;
    qFatal("no picture %s in the scene", qPrintable(name));
}

inline QStringList menuNames()
{
    QStringList names;
    for (const Menu &menu : kMenus)
        names << QString::fromLatin1(menu.name);
    return names;
}

// The menu an item belongs to, and its caption.
inline const Menu &menuOf(const QString &item)
{
    for (const Menu &menu : kMenus)
        for (const Item &i : menu.items)
            if (item == QLatin1String(i.name))
                return menu;
    qFatal("no menu item %s in the scene", qPrintable(item));
}

inline QString captionOf(const QString &item)
{
    for (const Item &i : menuOf(item).items)
        if (item == QLatin1String(i.name))
            return i.caption;
    return {};
}

// ---- The puzzle ----------------------------------------------------------------------------------

// Where the puzzle stands, as the scene's flags show it.
enum class State {
    Burning,  // the bucket by the fire, the fire burning
    Between,  // between the two boxes of "Pick up" on the bucket: the bucket in the slot, "Use water"
              // not yet listed
    Carrying, // the bucket in the slot, "Use water" on the fire's menu
    Doused,   // the fire out, the washed-out campfire there
    Won,      // Quib shown
    Invalid,  // flags that form no state of the puzzle
    Ended,    // the program has ended
};

// How a state reads in a test's row or a failure.
inline QString name(State state)
{
    switch (state) {
    case State::Burning:
        return QStringLiteral("s1burning");
    case State::Between:
        return QStringLiteral("between the bucket's boxes");
    case State::Carrying:
        return QStringLiteral("s1carrying");
    case State::Doused:
        return QStringLiteral("s1doused");
    case State::Won:
        return QStringLiteral("s1won");
    case State::Invalid:
        return QStringLiteral("no puzzle state");
    case State::Ended:
        return QStringLiteral("ended");
    }
    return {};
}

// How QCOMPARE names a state.
inline char *toString(State state)
{
    return qstrdup(qPrintable(name(state)));
}

// The states a player can stop in, in the order the game passes them.
inline constexpr std::array<State, 3> kStates = {State::Burning, State::Carrying, State::Doused};

// The flags that carry the puzzle, read from the scene window.
struct Flags
{
    bool water = false, item = false, useWater = false, fire1 = false, fire2 = false, out = false,
         quib = false, timer1 = false, timer2 = false;

    bool operator==(const Flags &) const = default;

    // Whether a picture of the scene is shown; the sun and the background always are.
    bool shows(const QString &picture) const
    {
        if (picture == "water")
            return water;
        if (picture == "s1item1")
            return item;
        if (picture == "fire1")
            return fire1;
        if (picture == "fire2")
            return fire2;
        if (picture == "out")
            return out;
        if (picture == "quib")
            return quib;
        return true;
    }

    // Exactly one frame shown, and its own timer the only one enabled.
    bool burning() const
    {
        return (fire1 && timer1 && !fire2 && !timer2) || (fire2 && timer2 && !fire1 && !timer1);
    }
    bool fireOut() const { return !fire1 && !fire2 && !timer1 && !timer2; }

    // The puzzle state these flags form: what is shown in each.
    State state() const
    {
        if (water && !item && !useWater && burning() && !out && !quib)
            return State::Burning;
        if (!water && item && !useWater && burning() && !out && !quib)
            return State::Between;
        if (!water && item && useWater && burning() && !out && !quib)
            return State::Carrying;
        if (!water && !item && useWater && fireOut() && out && !quib)
            return State::Doused;
        if (!water && !item && useWater && fireOut() && out && quib)
            return State::Won;
        return State::Invalid;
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

// The flags of a state, with the fire on its first frame while it burns.
inline Flags flagsIn(State state)
{
    Flags f;
    f.water = state == State::Burning;
    f.item = state == State::Carrying || state == State::Between;
    f.useWater = state == State::Carrying || state == State::Doused || state == State::Won;
    f.fire1 = f.timer1 = state == State::Burning || state == State::Carrying || state == State::Between;
    f.out = state == State::Doused || state == State::Won;
    f.quib = state == State::Won;
    return f;
}

// The topmost shown picture at a point of the scene's surface, or none.
inline const Picture *pictureAt(QPoint at, const Flags &flags)
{
    for (const Picture &p : kScenePictures)
        if (p.rect.contains(at) && flags.shows(QString::fromLatin1(p.name)))
            return &p;
    return nullptr;
}

// The verbs a menu lists in a state; empty where no press can open it.
inline QStringList listing(const QString &menu, State state)
{
    const QStringList lookPick = {kLookAt, kPickUp};
    if (menu == "s1sun" && (state == State::Burning || state == State::Carrying || state == State::Doused))
        return lookPick;
    if (menu == "s1fire" && state == State::Burning)
        return {kLookAt, kSearch};
    if (menu == "s1fire" && state == State::Carrying)
        return {kLookAt, kSearch, kUseWater};
    if (menu == "s1water" && state == State::Burning)
        return lookPick;
    if (menu == "laout" && state == State::Doused)
        return lookPick;
    return {};
}

struct BoxText
{
    QString title;
    QString text;
    bool operator==(const BoxText &) const = default;
};

// What a verb does: the boxes it shows, the puzzle state while each is open, the state it leaves;
// none where the verb cannot be chosen.
struct VerbRun
{
    QList<BoxText> boxes;
    QList<State> during;
    std::optional<State> after;
};

// The run of a verb chosen in a state.
inline VerbRun verbRun(const QString &item, State state)
{
    auto answer = [&](const QString &title, const QString &prompt) {
        return VerbRun{{{title, prompt}}, {state}, state};
    };
    const bool sunThere = state == State::Burning || state == State::Carrying || state == State::Doused;
    const bool fireThere = state == State::Burning || state == State::Carrying;
    if (item == "s1sunl" && sunThere)
        return answer(kLookAtTitle, kSunLook);
    if (item == "s1sunp" && sunThere)
        return answer(kPickUpTitle, kSunPickUp);
    if (item == "s1firel" && fireThere)
        return answer(kLookAtTitle, kFireLook);
    if (item == "s1fires" && fireThere)
        return answer(kSearchTitle, kFireSearch);
    if (item == "s1waterl" && state == State::Burning)
        return answer(kLookAtTitle, kWaterLook);
    if (item == "s1waterp" && state == State::Burning)
        return {{{kPickUpTitle, kWaterPickUp}, {kPickUpTitle, kWaterPickedUp}},
                {State::Burning, State::Between},
                State::Carrying};
    if (item == "s1fireuse" && state == State::Carrying)
        return {{}, {}, State::Doused};
    if (item == "looky" && state == State::Doused)
        return answer(kLookAtTitle, kOutLook);
    if (item == "pickupy" && state == State::Doused)
        return {{{kPickUpTitle, kOutPickUp}, {kAppTitle, kWin}}, {State::Won, State::Won}, State::Ended};
    return {};
}

// Every title and text pair a box of the game may show.
inline bool isGameBox(const BoxText &box)
{
    const QList<BoxText> all = {
        {kLookAtTitle, kSunLook},       {kPickUpTitle, kSunPickUp},
        {kLookAtTitle, kFireLook},      {kSearchTitle, kFireSearch},
        {kLookAtTitle, kWaterLook},     {kPickUpTitle, kWaterPickUp},
        {kPickUpTitle, kWaterPickedUp}, {kLookAtTitle, kOutLook},
        {kPickUpTitle, kOutPickUp},     {kAppTitle, kWin},
    };
    return all.contains(box);
}

} // namespace model
