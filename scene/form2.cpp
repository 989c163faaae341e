#include <scene/form2.h>

#include "texts.h"

#include <assets/assets.h>

using namespace forms;

namespace scene {

// The names the window's designer gave its elements, and what each is. They are the game's own and
// stay as they are; the prefix s1 marks the scene, a menu item's last letter its verb.
//   Command1, Command2  the buttons "&Quit" and "&About". Neither has a handler, on purpose: pressing
//                       them shows the pressed look and does nothing else.
//   quib                Quib, shown once the washed-out campfire is picked up.
//   out                 the washed-out campfire; laout its menu ("Out"): looky "Look at", pickupy
//                       "Pick up".
//   s1item1             the bucket of water in the inventory bar; it drags, and nothing takes a drop.
//   Line1 .. Line4      the frame of the inventory bar.
//   water               the bucket of water; s1water its menu ("Water"): s1waterl "Look at", s1waterp
//                       "Pick up".
//   fire1, fire2        the campfire's two frames; s1fire their menu ("Fire"): s1firel "Look at",
//                       s1fires "Search", s1fireuse "Use water" (listed once the bucket is carried).
//   timefire1, timefire2  the fire's timers: each shows the other frame and hands over to the other.
//   Image2              the sun; s1sun its menu ("Sun"): s1sunl "Look at", s1sunp "Pick up".
//   Image1              the farmyard, behind everything.
FormDef form2Definition()
{
    // Places in twips; graphics front-most first (stacking rank 1 to 14), then the timers and menus.
    // clang-format off
    return {
        .name = "Form2",
        .caption = kCaption,
        .accessibleDescription = kDescription,
        .clientArea = {.left = 552, .top = 960, .width = 7812, .height = 5460},
        .backColor = Qt::white,
        .mousePointer = CustomPointer,
        .elements = {
            {.kind = Kind::CommandButton, .name = "Command2", .place = Box{.left = 6840, .top = 300, .width = 732, .height = 192}, .caption = kAbout, .tabIndex = 1},
            {.kind = Kind::CommandButton, .name = "Command1", .place = Box{.left = 6840, .top = 60, .width = 732, .height = 192}, .caption = kQuit, .tabIndex = 0},
            {.kind = Kind::Image, .name = "quib", .accessibleName = kQuibName, .place = Box{.left = 4980, .top = 4440, .width = 480, .height = 528}, .visible = false, .picture = assets::quib(), .borderStyle = FixedSingle},
            {.kind = Kind::Image, .name = "out", .accessibleName = kWashedOutName, .place = Box{.left = 3780, .top = 4560, .width = 936, .height = 768}, .visible = false, .picture = assets::washedOut(), .mousePointer = CrossPointer},
            {.kind = Kind::Image, .name = "s1item1", .accessibleName = kInventoryBucketName, .place = Box{.left = 120, .top = 120, .width = 492, .height = 384}, .visible = false, .picture = assets::inventoryBucket(), .stretch = true, .mousePointer = CrossPointer, .dragMode = AutomaticDrag},
            {.kind = Kind::Line, .name = "Line4", .place = Segment{.x1 = 6780, .y1 = 60, .x2 = 60, .y2 = 60}},
            {.kind = Kind::Line, .name = "Line3", .place = Segment{.x1 = 6780, .y1 = 60, .x2 = 6780, .y2 = 540}},
            {.kind = Kind::Line, .name = "Line2", .place = Segment{.x1 = 60, .y1 = 540, .x2 = 6780, .y2 = 540}},
            {.kind = Kind::Line, .name = "Line1", .place = Segment{.x1 = 60, .y1 = 60, .x2 = 60, .y2 = 540}},
            {.kind = Kind::Image, .name = "water", .accessibleName = kBucketName, .place = Box{.left = 2460, .top = 3060, .width = 540, .height = 444}, .picture = assets::bucket(), .mousePointer = CrossPointer},
            {.kind = Kind::Image, .name = "fire2", .accessibleName = kCampfireName, .place = Box{.left = 3756, .top = 4068, .width = 1032, .height = 1272}, .visible = false, .picture = assets::fire2(), .mousePointer = CrossPointer},
            {.kind = Kind::Image, .name = "fire1", .accessibleName = kCampfireName, .place = Box{.left = 3732, .top = 4068, .width = 1104, .height = 1272}, .picture = assets::fire1()},
            {.kind = Kind::Image, .name = "Image2", .accessibleName = kSunName, .place = Box{.left = 2508, .top = 708, .width = 492, .height = 468}, .picture = assets::sun(), .mousePointer = CrossPointer},
            {.kind = Kind::Image, .name = "Image1", .accessibleName = kFarmyardName, .place = Box{.left = 60, .top = 600, .width = 7680, .height = 4800}, .picture = assets::background()},
            {.kind = Kind::Timer, .name = "timefire1", .interval = 2500},
            {.kind = Kind::Timer, .name = "timefire2", .enabled = false, .interval = 2500},
            {.kind = Kind::Menu, .name = "s1sun", .visible = false, .caption = kSunMenu, .items = {{.name = "s1sunl", .caption = kLookAt}, {.name = "s1sunp", .caption = kPickUp}}},
            {.kind = Kind::Menu, .name = "s1fire", .visible = false, .caption = kFireMenu, .items = {{.name = "s1firel", .caption = kLookAt}, {.name = "s1fires", .caption = kSearch}, {.name = "s1fireuse", .caption = kUseWater, .visible = false}}},
            {.kind = Kind::Menu, .name = "s1water", .visible = false, .caption = kWaterMenu, .items = {{.name = "s1waterl", .caption = kLookAt}, {.name = "s1waterp", .caption = kPickUp}}},
            {.kind = Kind::Menu, .name = "laout", .visible = false, .caption = kOutMenu, .items = {{.name = "looky", .caption = kLookAt}, {.name = "pickupy", .caption = kPickUp}}},
        },
    };
    // clang-format on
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
