// A window declared as data: its properties and its elements, in twips, with their initial settings.
// A definition holds no behaviour; handlers are bound to it by element name (see windowtype.h).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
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
    CustomPointer = 99, // the MouseIcon picture; without one, the arrow
};

// For an image, text box or button: left, top, width, height. For a line: X1, Y1, X2, Y2.
struct Place
{
    int a = 0, b = 0, c = 0, d = 0;
};

// An image's, text box's or button's place in pixels.
inline QRect pixelRect(const Place &place)
{
    return QRect(pixels(place.a), pixels(place.b), pixels(place.c), pixels(place.d));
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
    Place place{};
    bool visible = true;
    bool enabled = true;
    QString picture{}; // resource path of the stored picture file
    bool stretch = false;
    int borderStyle = 0; // image: 1 draws a fixed single border; text box: 0 draws no frame
    int mousePointer = DefaultPointer;
    int dragMode = 0; // 1: a left press drags an outline and the element gets no mouse events
    QString caption{};
    QString text{};
    bool multiLine = false;
    bool locked = false;
    int tabIndex = -1; // focus order among text boxes and buttons, 0 first
    int interval = 0;  // timer, in milliseconds
    std::vector<MenuItemDef> items{};
};

struct FormDef
{
    QString name{};
    QString caption{};
    Place clientArea{}; // left, top, width, height of the client area on the screen
    QColor backColor = Qt::white;
    int mousePointer = DefaultPointer;
    // Graphic elements (images, lines) are listed front-most first: that order is the stacking order.
    std::vector<ElementDef> elements{};
};

} // namespace forms
