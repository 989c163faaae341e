// A window type: its definition together with the handlers bound to its elements by name.
// The run time checks every binding against the definition when the window is built.
#pragma once

#include <forms/definition.h>

#include <cstdint>
#include <functional>

namespace forms {

class Form;

// Mouse buttons and shift keys as a mouse-down handler receives them.
enum MouseButton : std::int16_t { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
enum ShiftKey : std::int16_t { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// Any callable of the event's signature: the game binds plain functions named after element and
// event, a test may bind a lambda that captures its own log.
using ClickHandler = std::function<void(Form &me)>;
using TimerHandler = std::function<void(Form &me)>;
// x and y are in twips, relative to the element's top-left corner.
using MouseDownHandler =
    std::function<void(Form &me, std::int16_t button, std::int16_t shift, float x, float y)>;

enum class Event { Click, MouseDown, Timer };

struct Handler
{
    QString element{};
    Event event = Event::Click;
    ClickHandler plain = nullptr; // Click and Timer
    MouseDownHandler mouseDown = nullptr;
};

inline Handler onClick(const QString &element, ClickHandler handler)
{
    return {element, Event::Click, std::move(handler), nullptr};
}

inline Handler onTimer(const QString &element, TimerHandler handler)
{
    return {element, Event::Timer, std::move(handler), nullptr};
}

inline Handler onMouseDown(const QString &element, MouseDownHandler handler)
{
    return {element, Event::MouseDown, nullptr, std::move(handler)};
}

struct WindowType
{
    FormDef definition;
    std::vector<Handler> handlers{};
};

} // namespace forms
