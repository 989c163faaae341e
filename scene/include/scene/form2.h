// The scene window: the farmyard with its hotspots, the inventory bar, the two buttons, the fire
// timers and the four verb menus, and the handlers that play the game on them.
#pragma once

#include <forms/windowtype.h>

namespace scene {

forms::FormDef form2Definition();
forms::WindowType form2();

// Hotspots: a left press opens the thing's verb menu at the pointer.
void Image2_MouseDown(forms::Form &me, std::int16_t button, std::int16_t shift, float x, float y);
void fire1_MouseDown(forms::Form &me, std::int16_t button, std::int16_t shift, float x, float y);
void fire2_MouseDown(forms::Form &me, std::int16_t button, std::int16_t shift, float x, float y);
void water_MouseDown(forms::Form &me, std::int16_t button, std::int16_t shift, float x, float y);
void out_MouseDown(forms::Form &me, std::int16_t button, std::int16_t shift, float x, float y);

// Verbs.
void s1sunl_Click(forms::Form &me);
void s1sunp_Click(forms::Form &me);
void s1firel_Click(forms::Form &me);
void s1fires_Click(forms::Form &me);
void s1fireuse_Click(forms::Form &me);
void s1waterl_Click(forms::Form &me);
void s1waterp_Click(forms::Form &me);
void looky_Click(forms::Form &me);
void pickupy_Click(forms::Form &me);

// The fire's two frames take turns.
void timefire1_Timer(forms::Form &me);
void timefire2_Timer(forms::Form &me);

} // namespace scene
