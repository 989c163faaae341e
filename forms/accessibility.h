// What a screen reader sees of the run time's own widgets. Qt's widgets describe themselves; a surface
// draws its images itself, so its interface reports each named picture as a child of its own: every
// image of one accessible name is one thing (the frames of an animation are one object), shown while
// any of them is. A thing with a mouse-down handler is a button whose Press action does what a left
// press at its middle does, queued, and refused whenever a mouse player's press would be blocked.
// Changes are announced once the handler that made them has returned.
#pragma once

class QWidget;

namespace forms {

class Graphic;
class Surface;

// Installs the interfaces of the run time's widgets, once; later calls do nothing.
void installAccessibility();

// Whether input to the widget is blocked: a popup or a modal box is open, the window is hidden,
// minimized or disabled, or the program has ended.
bool inputBlocked(const QWidget &widget);

// A graphic of the surface changed; it is announced once the handler that changed it has returned.
void graphicChanged(Surface &surface, const Graphic &graphic);
// The handler running `depth` deep has returned: what it changed on the surface is announced.
void handlerFinished(Surface &surface, int depth);

} // namespace forms
