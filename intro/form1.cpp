#include <intro/form1.h>

#include "texts.h"

#include <assets/assets.h>

using namespace forms;

namespace intro {

// The names the window's designer gave its elements, and what each is:
//   txtIntro   the opening of the story, locked: it can be read and selected, not changed.
//   cmdIntro   the button "&BEGIN >", which hands over to the scene window.
//   Line1      the line that parts the title from the story.
//   Image2     the title picture.
FormDef form1Definition()
{
    // Places in twips. No two elements overlap, so their order changes nothing on screen.
    // clang-format off
    return {
        .name = "Form1",
        .caption = kCaption,
        .accessibleDescription = kStory,
        .clientArea = {.left = 1740, .top = 1728, .width = 2928, .height = 3228},
        .backColor = Qt::white,
        .elements = {
            {.kind = Kind::TextBox, .name = "txtIntro", .accessibleName = kStoryName, .place = Box{.left = 60, .top = 1020, .width = 2712, .height = 1752}, .borderStyle = NoBorder, .text = kStory, .multiLine = true, .locked = true, .tabIndex = 1},
            {.kind = Kind::CommandButton, .name = "cmdIntro", .place = Box{.left = 1860, .top = 2880, .width = 972, .height = 252}, .caption = kBegin, .tabIndex = 0},
            {.kind = Kind::Line, .name = "Line1", .place = Segment{.x1 = 60, .y1 = 900, .x2 = 2760, .y2 = 900}},
            {.kind = Kind::Image, .name = "Image2", .accessibleName = kTitleName, .place = Box{.left = 60, .top = 60, .width = 2088, .height = 708}, .picture = assets::title()},
        },
    };
    // clang-format on
}

WindowType form1()
{
    return {form1Definition(), {onClick("cmdIntro", cmdIntro_Click)}};
}

} // namespace intro
