#include "form2.h"

#include "texts.h"

#include <assets/assets.h>

using namespace forms;

namespace scene {

namespace {

ElementDef image(const QString &name, Place place, const QString &picture, int pointer, bool visible)
{
    return {.kind = Kind::Image,
            .name = name,
            .place = place,
            .visible = visible,
            .picture = picture,
            .mousePointer = pointer};
}

ElementDef line(const QString &name, Place ends)
{
    return {.kind = Kind::Line, .name = name, .place = ends};
}

ElementDef button(const QString &name, Place place, const QString &caption, int tabIndex)
{
    return {
        .kind = Kind::CommandButton, .name = name, .place = place, .caption = caption, .tabIndex = tabIndex};
}

ElementDef timer(const QString &name, bool enabled)
{
    return {.kind = Kind::Timer, .name = name, .enabled = enabled, .interval = 2500};
}

ElementDef menu(const QString &name, const QString &caption, std::vector<MenuItemDef> items)
{
    return {
        .kind = Kind::Menu, .name = name, .visible = false, .caption = caption, .items = std::move(items)};
}

} // namespace

FormDef form2Definition()
{
    ElementDef quib = image("quib", {4980, 4440, 480, 528}, assets::kQuib, DefaultPointer, false);
    quib.borderStyle = 1;
    ElementDef item = image("s1item1", {120, 120, 492, 384}, assets::kInventoryBucket, CrossPointer, false);
    item.stretch = true;
    item.dragMode = 1;

    // Places in twips; graphics front-most first (stacking rank 1 to 14).
    return {
        .name = "Form2",
        .caption = kCaption,
        .clientArea = {552, 960, 7812, 5460},
        .backColor = Qt::white,
        .mousePointer = CustomPointer,
        .elements =
            {
                button("Command2", {6840, 300, 732, 192}, QStringLiteral("&About"), 1),
                button("Command1", {6840, 60, 732, 192}, QStringLiteral("&Quit"), 0),
                quib,
                image("out", {3780, 4560, 936, 768}, assets::kWashedOut, CrossPointer, false),
                item,
                line("Line4", {6780, 60, 60, 60}),
                line("Line3", {6780, 60, 6780, 540}),
                line("Line2", {60, 540, 6780, 540}),
                line("Line1", {60, 60, 60, 540}),
                image("water", {2460, 3060, 540, 444}, assets::kBucket, CrossPointer, true),
                image("fire2", {3756, 4068, 1032, 1272}, assets::kFire2, CrossPointer, false),
                image("fire1", {3732, 4068, 1104, 1272}, assets::kFire1, DefaultPointer, true),
                image("Image2", {2508, 708, 492, 468}, assets::kSun, CrossPointer, true),
                image("Image1", {60, 600, 7680, 4800}, assets::kBackground, DefaultPointer, true),
                timer("timefire1", true),
                timer("timefire2", false),
                menu("s1sun", "Sun", {{"s1sunl", "Look at"}, {"s1sunp", "Pick up"}}),
                menu("s1fire", "Fire",
                     {{"s1firel", "Look at"}, {"s1fires", "Search"}, {"s1fireuse", "Use water", false}}),
                menu("s1water", "Water", {{"s1waterl", "Look at"}, {"s1waterp", "Pick up"}}),
                menu("laout", "Out", {{"looky", "Look at"}, {"pickupy", "Pick up"}}),
            },
    };
}

WindowType form2()
{
    return {form2Definition(),
            {
                onMouseDown("Image2", Image2_MouseDown),
                onMouseDown("fire1", fire1_MouseDown),
                onMouseDown("fire2", fire2_MouseDown),
                onMouseDown("water", water_MouseDown),
                onMouseDown("out", out_MouseDown),
                onClick("s1sunl", s1sunl_Click),
                onClick("s1sunp", s1sunp_Click),
                onClick("s1firel", s1firel_Click),
                onClick("s1fires", s1fires_Click),
                onClick("s1fireuse", s1fireuse_Click),
                onClick("s1waterl", s1waterl_Click),
                onClick("s1waterp", s1waterp_Click),
                onClick("looky", looky_Click),
                onClick("pickupy", pickupy_Click),
                onTimer("timefire1", timefire1_Timer),
                onTimer("timefire2", timefire2_Timer),
            }};
}

} // namespace scene
