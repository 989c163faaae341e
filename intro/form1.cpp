#include "form1.h"

#include "texts.h"

#include <assets/assets.h>

using namespace forms;

namespace intro {

FormDef form1Definition()
{
    // Places in twips. No two elements overlap, so their order is that of the designer.
    return {
        .name = "Form1",
        .caption = kCaption,
        .clientArea = {1740, 1728, 2928, 3228},
        .backColor = Qt::white,
        .elements =
            {
                {.kind = Kind::TextBox,
                 .name = "txtIntro",
                 .place = {60, 1020, 2712, 1752},
                 .borderStyle = 0,
                 .text = kStory,
                 .multiLine = true,
                 .locked = true,
                 .tabIndex = 1},
                {.kind = Kind::CommandButton,
                 .name = "cmdIntro",
                 .place = {1860, 2880, 972, 252},
                 .caption = kBegin,
                 .tabIndex = 0},
                {.kind = Kind::Line, .name = "Line1", .place = {60, 900, 2760, 900}},
                {.kind = Kind::Image,
                 .name = "Image2",
                 .place = {60, 60, 2088, 708},
                 .picture = assets::kTitle},
            },
    };
}

WindowType form1()
{
    return {form1Definition(), {onClick("cmdIntro", cmdIntro_Click)}};
}

} // namespace intro
