// The intro window's one handler: the hand-over to the scene window.
#include <intro/form1.h>

#include <forms/program.h>

namespace intro {

// Form1 is disabled and hidden before Form2 exists, so the button cannot be clicked twice.
// The first reference to Form2 creates the scene window, which starts its fire.
void cmdIntro_Click(forms::Form &me)
{
    forms::Program &program = me.program();
    program.form("Form1").setEnabled(false);
    program.form("Form1").setVisible(false);
    program.form("Form2").setEnabled(true);
    program.form("Form2").setVisible(true);
}

} // namespace intro
