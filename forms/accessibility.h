// What a screen reader sees of the run time's own widgets. Qt's widgets describe themselves; a surface
// draws its images itself, so its interface reports each named picture as a child of its own: every
// image of one accessible name is one thing (the frames of an animation are one object), shown while
// any of them is. A thing with a mouse-down handler is a button whose Press action does what a left
// press at its middle does, queued, and refused whenever a mouse player's press would be blocked.
// Changes are announced once the handler that made them has returned. It is told what changed and
// how deep in handlers; it asks the surface, not the program, whether a press would be taken.
//
// While an assistive technology is active the things that take a press are on the keyboard path:
// the surface takes the focus after the window's last button, Tab and Shift+Tab step through its
// things in reading order and on to the buttons, Enter or Space presses the focused thing as its
// Press action does, and the focused thing is reported focused. Without one the surface takes no
// focus and nothing of this is there.
#pragma once

#include <QRect>
#include <Qt>

struct QMetaObject;

namespace forms {

class Graphic;
class Surface;

// Installs the interfaces of the run time's widgets, once; later calls do nothing. Widgets of the
// class `windows` (or derived from it) read as windows, announced by their titles.
void installAccessibility(const QMetaObject &windows);

// A graphic of the surface changed while `depth` handlers were running; it is announced once the
// outermost of them has returned, or from the event loop when none was running.
void graphicChanged(Surface &surface, const Graphic &graphic, int depth);
// The handler running `depth` deep has returned: what it changed on the surface is announced.
void handlerFinished(Surface &surface, int depth);

// Whether the surface's things are on the keyboard path: an assistive technology is active.
bool keyboardPathActive();
// The surface took the focus: the first thing holds it after a Tab, the last after a Shift+Tab, and
// the one that held it before when its window comes back, or the next one after it in reading order
// if it is gone.
void surfaceFocused(Surface &surface, Qt::FocusReason reason);
// Tab or Shift+Tab on the surface: the focus goes to the next or previous thing. False at the end of
// the path, where it goes on to the buttons.
bool stepFocus(Surface &surface, bool forward);
// Enter or Space on the surface presses the focused thing, as its Press action does.
void pressFocused(Surface &surface);
// Where the focused thing stands on the surface, or an empty rectangle when none is focused.
QRect focusedPlace(const Surface &surface);

} // namespace forms
