// How an element raises its events and asks whether it may, without knowing its window or the
// program: it holds the dispatcher it was built with, its window, which runs its handlers through
// the program and answers with the program's rules.
#pragma once

#include <forms/windowtype.h>

class QWidget;

namespace forms {

class Dispatcher
{
public:
    // Runs the handler for the element's window unless there is none or the program has ended. The
    // handler is a copy, so that it lives to its end even should its element go while it waits.
    virtual void dispatch(ClickHandler handler) = 0;
    virtual void dispatch(MouseDownHandler handler, std::int16_t button, std::int16_t shift, float x,
                          float y) = 0;
    // The one rule for every kind of input, a mouse press, a click, a key or an accessible action:
    // whether input to the widget is blocked now.
    virtual bool inputBlocked(const QWidget &widget) const = 0;

protected:
    ~Dispatcher() = default;
};

} // namespace forms
