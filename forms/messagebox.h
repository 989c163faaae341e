// The message box every answer of the game is shown in: the prompt as plain text, one OK button, no
// icon, and wide enough for its whole title in the frame the desktop draws around it.
#pragma once

#include <QString>

class QWidget;

namespace forms {

// Shows the box modally over its owner (none: over no window) and returns when it is closed. Should
// the owner be deleted while the box is open, the box goes with it.
void showMessageBox(QWidget *owner, const QString &prompt, const QString &title);

} // namespace forms
