// The intro window: title picture, separator, the opening of the story and the button that begins.
#pragma once

#include <forms/windowtype.h>

namespace intro {

forms::FormDef form1Definition();
forms::WindowType form1();

void cmdIntro_Click(forms::Form &me);

} // namespace intro
