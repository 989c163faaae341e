// A window declared as data: its properties and its elements, in twips, with their initial settings.
// A definition holds no behaviour; handlers are bound to it by element name (see windowtype.h).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <variant>
#include <vector>

namespace forms {

inline constexpr int kTwipsPerPixel = 12;

constexpr int pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

enum class Kind { Image, Line, TextBox, CommandButton, Timer, Menu };

// Mouse pointers as numbered in the definitions.
enum Pointer : int {
    DefaultPointer = 0, // an image shows its window's pointer, a button the arrow
    CrossPointer = 2,
    CustomPointer = 99, // a pointer picture of the element's own; none is ever given, so the arrow
};

// The frame of an image or a text box.
enum BorderStyle : int {
    NoBorder = 0,
    FixedSingle = 1, // an image: two pixels, sunken, inside its place; a text box: its frame
};

// What a left press on an image does.
enum DragMode : int {
    ManualDrag = 0,    // it is a press, delivered to the image's handler
    AutomaticDrag = 1, // it drags the image's outline until release; the image gets no mouse events
};

// The place of a window's client area, an image, a text box or a button.
struct Box
{
    int left = 0, top = 0, width = 0, height = 0;
};

// The place of a line: its two end points.
struct Segment
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Timers and menus have no place; their definitions leave it at an empty box.
using Place = std::variant<Box, Segment>;

inline QRect pixelRect(const Box &box)
{
    return QRect(pixels(box.left), pixels(box.top), pixels(box.width), pixels(box.height));
}

struct MenuItemDef
{
    QString name{};
    QString caption{};
    bool visible = true;
};

struct ElementDef
{
    Kind kind = Kind::Image;
    QString name{};
    // What a screen reader calls it. Images of one name are one thing to it (the frames of an
    // animation); an image without one is not reported. A text box is read by its name, then its text.
    QString accessibleName{};
    Place place{};
    bool visible = true;
    bool enabled = true;
    QImage picture{}; // drawn as it stands: built into the program, never read from a file
    bool stretch = false;
    BorderStyle borderStyle = NoBorder;
    Pointer mousePointer = DefaultPointer;
    DragMode dragMode = ManualDrag;
    QString caption{};
    QString text{};
    bool multiLine = false;
    bool locked = false;
    int tabIndex = -1; // focus order among text boxes and buttons, 0 first
    int interval = 0;  // timer, in milliseconds
    std::vector<MenuItemDef> items{};
};

// The place of an image, text box or button, and of a line; a place of the other kind is a programming
// error in the definition and aborts.
const Box &boxOf(const ElementDef &def);
const Segment &segmentOf(const ElementDef &def);

struct FormDef
{
    QString name{};
    QString caption{};
    // What a screen reader says the window is, besides its caption.
    QString accessibleDescription{};
    Box clientArea{}; // on the screen
    QColor backColor = Qt::white;
    Pointer mousePointer = DefaultPointer;
    // Graphic elements (images, lines) are listed front-most first: that order is the stacking order.
    std::vector<ElementDef> elements{};
};

} // namespace forms
