// The model's flags read off the real scene window, and the picture a press there reaches as the
// model says.
#pragma once

#include "model.h"

#include <forms/form.h>

namespace model {

inline Flags flagsOf(const forms::Form &scene)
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

inline const Picture *pictureAt(const forms::Form &scene, QPoint at)
{
    return pictureAt(at, flagsOf(scene));
}

} // namespace model
