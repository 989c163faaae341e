#include <forms/keyboardpath.h>

#include <algorithm>

namespace forms {

const Graphic *Thing::shown() const
{
    for (const Graphic *graphic : graphics_)
        if (graphic->isVisible())
            return graphic;
    return nullptr;
}

QRect Thing::place() const
{
    const Graphic *graphic = shown();
    return graphic ? graphic->bounds() : QRect();
}

bool Thing::takesPress() const
{
    return std::any_of(graphics_.begin(), graphics_.end(),
                       [](const Graphic *graphic) { return graphic->takesPress(); });
}

bool Thing::actsOnPointer() const
{
    return std::any_of(graphics_.begin(), graphics_.end(),
                       [](const Graphic *graphic) { return graphic->takesPress() || graphic->drags(); });
}

bool readsBefore(const QRect &place, const QRect &other)
{
    return place.top() != other.top() ? place.top() < other.top() : place.left() < other.left();
}

void KeyboardPath::add(const Graphic &graphic)
{
    const QString &name = graphic.accessibleName();
    if (name.isEmpty())
        return;
    auto it = std::find_if(things_.begin(), things_.end(),
                           [&](const Thing &thing) { return thing.name() == name; });
    if (it == things_.end())
        it = things_.insert(things_.end(), Thing(name));
    it->add(graphic);
}

const Thing *KeyboardPath::thing(const QString &name) const
{
    auto it = std::find_if(things_.begin(), things_.end(),
                           [&](const Thing &thing) { return thing.name() == name; });
    return it == things_.end() ? nullptr : &*it;
}

std::vector<const Thing *> KeyboardPath::shown() const
{
    std::vector<const Thing *> shown;
    for (const Thing &thing : things_)
        if (thing.shown())
            shown.push_back(&thing);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Thing *l, const Thing *r) { return readsBefore(l->place(), r->place()); });
    return shown;
}

std::vector<const Thing *> KeyboardPath::path() const
{
    std::vector<const Thing *> things = shown();
    std::erase_if(things, [](const Thing *thing) { return !thing->actsOnPointer(); });
    return things;
}

const Thing *KeyboardPath::focused() const
{
    const auto things = path();
    auto it = std::find_if(things.begin(), things.end(),
                           [this](const Thing *thing) { return thing->name() == focused_; });
    return it == things.end() ? nullptr : *it;
}

void KeyboardPath::focus(const Thing *thing)
{
    focused_ = thing ? thing->name() : QString();
    if (thing)
        focusedPlace_ = thing->place();
}

bool KeyboardPath::enter(Qt::FocusReason reason)
{
    const auto things = path();
    if (things.empty()) {
        focus(nullptr);
        return false;
    }
    if (reason == Qt::TabFocusReason)
        focus(things.front());
    else if (reason == Qt::BacktabFocusReason)
        focus(things.back());
    else if (!focused())
        settle();
    if (!focused())
        focus(things.front());
    return true;
}

bool KeyboardPath::step(bool forward)
{
    const auto things = path();
    auto it = std::find(things.begin(), things.end(), focused());
    if (it == things.end() || (forward ? it + 1 == things.end() : it == things.begin()))
        return false;
    focus(forward ? *(it + 1) : *(it - 1));
    return true;
}

bool KeyboardPath::settle()
{
    if (focused_.isEmpty())
        return false;
    if (const Thing *thing = focused()) {
        focusedPlace_ = thing->place();
        return false;
    }
    const auto things = path();
    auto next = std::find_if(things.begin(), things.end(), [this](const Thing *thing) {
        return readsBefore(focusedPlace_, thing->place());
    });
    if (next == things.end())
        next = things.begin();
    focus(next == things.end() ? nullptr : *next);
    return next != things.end();
}

QRect KeyboardPath::focusedPlace() const
{
    const Thing *thing = focused();
    return thing ? thing->place() : QRect();
}

} // namespace forms
