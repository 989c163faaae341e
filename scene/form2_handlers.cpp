// The scene's handlers. They change the game only through Visible and Enabled: which things are shown
// is the whole state of the puzzle.
#include <scene/form2.h>

#include "texts.h"

#include <forms/program.h>

using forms::Form;

namespace scene {

namespace {

void popupOnLeft(Form &me, std::int16_t button, const QString &menu)
{
    if (button == forms::LeftButton)
        me.popupMenu(menu);
}

} // namespace

void Image2_MouseDown(Form &me, std::int16_t button, std::int16_t, float, float)
{
    popupOnLeft(me, button, "s1sun");
}

void fire1_MouseDown(Form &me, std::int16_t button, std::int16_t, float, float)
{
    popupOnLeft(me, button, "s1fire");
}

void fire2_MouseDown(Form &me, std::int16_t button, std::int16_t, float, float)
{
    popupOnLeft(me, button, "s1fire");
}

void water_MouseDown(Form &me, std::int16_t button, std::int16_t, float, float)
{
    popupOnLeft(me, button, "s1water");
}

void out_MouseDown(Form &me, std::int16_t button, std::int16_t, float, float)
{
    popupOnLeft(me, button, "laout");
}

void s1sunl_Click(Form &me)
{
    me.program().msgBox(kSunLook, kLookAtTitle);
}

void s1sunp_Click(Form &me)
{
    me.program().msgBox(kSunPickUp, kPickUpTitle);
}

void s1firel_Click(Form &me)
{
    me.program().msgBox(kFireLook, kLookAtTitle);
}

void s1fires_Click(Form &me)
{
    me.program().msgBox(kFireSearch, kSearchTitle);
}

void s1waterl_Click(Form &me)
{
    me.program().msgBox(kWaterLook, kLookAtTitle);
}

void looky_Click(Form &me)
{
    me.program().msgBox(kOutLook, kLookAtTitle);
}

// The bucket is already in the slot while the second box is open; "Use water" is offered only after it.
void s1waterp_Click(Form &me)
{
    me.program().msgBox(kWaterPickUp, kPickUpTitle);
    me.image("water").setVisible(false);
    me.image("s1item1").setVisible(true);
    me.program().msgBox(kWaterPickedUp, kPickUpTitle);
    me.menuItem("s1fireuse").setVisible(true);
}

// No box here: both frames go and both timers stop before any other event can show a frame again.
void s1fireuse_Click(Form &me)
{
    me.image("s1item1").setVisible(false);
    me.image("fire1").setVisible(false);
    me.image("fire2").setVisible(false);
    me.timer("timefire1").setEnabled(false);
    me.timer("timefire2").setEnabled(false);
    me.image("out").setVisible(true);
}

void pickupy_Click(Form &me)
{
    me.image("quib").setVisible(true);
    me.program().msgBox(kOutPickUp, kPickUpTitle);
    me.program().msgBox(kWin);
    me.program().end();
}

// Each timer fires once and hands over to its partner, which starts a fresh count.
void timefire1_Timer(Form &me)
{
    me.image("fire1").setVisible(false);
    me.image("fire2").setVisible(true);
    me.timer("timefire2").setEnabled(true);
    me.timer("timefire1").setEnabled(false);
}

void timefire2_Timer(Form &me)
{
    me.image("fire2").setVisible(false);
    me.image("fire1").setVisible(true);
    me.timer("timefire1").setEnabled(true);
    me.timer("timefire2").setEnabled(false);
}

} // namespace scene
