// What a screen reader sees of the run time's own widgets. Qt's widgets describe themselves; a surface
// draws its images itself, so its interface reports each named picture as a child of its own: every
// image of one accessible name is one thing (the frames of an animation are one object), shown while
// any of them is. A thing with a mouse-down handler is a button whose Press action does what a left
// press at its middle does, queued, and refused whenever a mouse player's press would be blocked.
// Changes are announced once the handler that made them has returned. It is told what changed and
// how deep in handlers; it asks the surface, not the program, whether a press would be taken.
//
// The keyboard path through the things (keyboardpath.h) is the surface's: this reports which thing
// has the focus, as Qt reports a widget's, and the surface's pane never claims the focus itself
// while a thing holds it.
#pragma once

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

} // namespace forms
