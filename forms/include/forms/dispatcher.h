// How an element raises its events without knowing its window or the program: it hands its bound
// handler to the dispatcher it was built with, which runs it for the element's window.
#pragma once

#include <forms/windowtype.h>

namespace forms {

class Dispatcher
{
public:
    // Runs the handler for the element's window unless there is none or the program has ended.
    virtual void dispatch(ClickHandler handler) = 0;
    virtual void dispatch(MouseDownHandler handler, std::int16_t button, std::int16_t shift, float x,
                          float y) = 0;

protected:
    ~Dispatcher() = default;
};

} // namespace forms
