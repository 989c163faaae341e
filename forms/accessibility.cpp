#include "accessibility.h"

#include <forms/surface.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <vector>

namespace forms {

namespace {

// One named thing of a surface: its graphics of that name, front-most first. Like a cell of an item
// view it has no QObject of its own; its identity lasts as long as its surface's interface.
class ThingInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ThingInterface(Surface &surface, QString name) : surface_(&surface), name_(std::move(name)) {}

    void add(const Graphic &graphic) { graphics_.push_back(&graphic); }
    const QString &name() const { return name_; }

    // The front-most visible graphic, or none while the thing is hidden.
    const Graphic *shown() const
    {
        for (const Graphic *graphic : graphics_)
            if (graphic->isVisible())
                return graphic;
        return nullptr;
    }

    // A thing is pressable as a mouse player's press on one of its images would run a handler.
    bool isHotspot() const
    {
        return std::any_of(graphics_.begin(), graphics_.end(),
                           [](const Graphic *graphic) { return graphic->takesPress(); });
    }

    // Where a press on the thing lands, in the surface's coordinates.
    QPoint middle() const { return shown()->bounds().center(); }

    // Whether a left press at the thing's middle would reach its handler now.
    bool canPress() const
    {
        if (!surface_ || !shown() || surface_->inputBlocked() || !surface_->dragOutline().isNull())
            return false;
        const Image *hit = surface_->imageAt(middle());
        return hit && hit->accessibleName() == name_ && hit->takesPress();
    }

    bool isValid() const override { return !surface_.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return surface_ ? surface_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return surface_ ? QAccessible::queryAccessibleInterface(surface_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? name_ : QString(); }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const Graphic *graphic = shown();
        if (!surface_ || !graphic)
            return {};
        const QRect bounds = graphic->bounds();
        return {surface_->mapToGlobal(bounds.topLeft()), bounds.size()};
    }
    QAccessible::Role role() const override
    {
        return isHotspot() ? QAccessible::Button : QAccessible::Graphic;
    }
    QAccessible::State state() const override;

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && isHotspot()
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    // Offered only while it would be taken, so that nothing is pressable behind a popup or a box.
    QStringList actionNames() const override
    {
        return canPress() ? QStringList{pressAction()} : QStringList();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    // Returns at once, as a real press is queued too; the press is made only if it still can be.
    void doAction(const QString &action) override;

    // What screen readers were last told: whether it was shown, and where.
    bool announcedShown = false;
    QRect announcedRect;
    // The depth of the outermost handler that changed the thing since then; -1 when none did.
    int changedAt = -1;

private:
    QPointer<Surface> surface_;
    QString name_;
    std::vector<const Graphic *> graphics_;
};

// The surface as a plain pane whose children are its visible things in reading order: top to bottom,
// then left to right.
class SurfaceInterface : public QAccessibleWidget
{
public:
    explicit SurfaceInterface(Surface *surface) : QAccessibleWidget(surface, QAccessible::Pane)
    {
        for (const auto &graphic : surface->graphics()) {
            const QString &name = graphic->accessibleName();
            if (name.isEmpty())
                continue;
            auto it = std::find_if(things_.begin(), things_.end(),
                                   [&](const ThingInterface *thing) { return thing->name() == name; });
            if (it == things_.end()) {
                things_.push_back(new ThingInterface(*surface, name));
                QAccessible::registerAccessibleInterface(things_.back());
                it = things_.end() - 1;
            }
            (*it)->add(*graphic);
        }
        for (ThingInterface *thing : things_) {
            thing->announcedShown = thing->shown();
            thing->announcedRect = thing->rect();
        }
    }

    ~SurfaceInterface() override
    {
        for (ThingInterface *thing : things_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(thing));
    }

    Surface *surface() const { return static_cast<Surface *>(widget()); }

    ThingInterface *thing(const QString &name) const
    {
        for (ThingInterface *thing : things_)
            if (thing->name() == name)
                return thing;
        return nullptr;
    }

    std::vector<ThingInterface *> shownThings() const
    {
        std::vector<ThingInterface *> shown;
        for (ThingInterface *thing : things_)
            if (thing->shown())
                shown.push_back(thing);
        std::stable_sort(shown.begin(), shown.end(), [](const ThingInterface *l, const ThingInterface *r) {
            return readsBefore(l->shown()->bounds(), r);
        });
        return shown;
    }

    int childCount() const override { return int(shownThings().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const auto shown = shownThings();
        return index >= 0 && index < int(shown.size()) ? shown[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto shown = shownThings();
        auto it = std::find(shown.begin(), shown.end(), child);
        return it == shown.end() ? -1 : int(it - shown.begin());
    }
    // What a press at that point of the screen would reach, if it is a named thing.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const Image *image = surface()->imageAt(surface()->mapFromGlobal(QPoint(x, y)));
        return image ? thing(image->accessibleName()) : nullptr;
    }

    // Tells screen readers what changed in the things that `due` selects by the depth of their change.
    template <typename Due> void announce(Due due)
    {
        for (ThingInterface *thing : things_) {
            if (thing->changedAt < 0 || !due(thing->changedAt))
                continue;
            thing->changedAt = -1;
            const bool shown = thing->shown();
            const QRect rect = thing->rect();
            if (shown != thing->announcedShown) {
                // Shown: a new child of the surface. Hidden: told while it can still name its parent.
                using Events = std::array<QAccessible::Event, 2>;
                const Events events = shown ? Events{QAccessible::ObjectCreated, QAccessible::ObjectShow}
                                            : Events{QAccessible::ObjectHide, QAccessible::ObjectDestroyed};
                for (QAccessible::Event type : events) {
                    QAccessibleEvent event(thing, type);
                    QAccessible::updateAccessibility(&event);
                }
            } else if (shown && rect != thing->announcedRect) {
                QAccessibleEvent event(thing, QAccessible::LocationChanged);
                QAccessible::updateAccessibility(&event);
            }
            thing->announcedShown = shown;
            thing->announcedRect = rect;
        }
        settleFocus();
    }

    bool flushQueued = false;

    // ---- The keyboard path -----------------------------------------------------------------------

    // The things that take the focus: those shown that take a press, in reading order.
    std::vector<ThingInterface *> path() const
    {
        std::vector<ThingInterface *> things = shownThings();
        std::erase_if(things, [](const ThingInterface *thing) { return !thing->isHotspot(); });
        return things;
    }

    // The thing that holds the focus while the surface has it, if it is still on the path.
    ThingInterface *focused() const
    {
        const auto things = path();
        auto it = std::find_if(things.begin(), things.end(),
                               [this](const ThingInterface *thing) { return thing->name() == focused_; });
        return it == things.end() ? nullptr : *it;
    }

    // The focus goes to the thing (or to none); `tell` reports it, if the surface has the focus.
    void focus(ThingInterface *thing, bool tell)
    {
        const bool changed = (thing ? thing->name() : QString()) != focused_;
        redrawFocus();
        focused_ = thing ? thing->name() : QString();
        if (thing)
            focusedPlace_ = thing->shown()->bounds();
        redrawFocus();
        if (changed && tell)
            reportFocus();
    }

    // Tells screen readers which thing has the focus, as a widget's focus is told.
    void reportFocus()
    {
        ThingInterface *thing = focused();
        if (!thing || !surface()->hasFocus())
            return;
        QAccessibleEvent event(thing, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }

    // After a change: a focused thing that moved keeps the focus; one that left the path hands it to
    // the next thing after the place where it stood, in reading order (the first when none follows).
    // With no thing left the focus goes on to the buttons.
    void settleFocus()
    {
        if (focused_.isEmpty())
            return;
        if (ThingInterface *thing = focused()) {
            if (thing->shown()->bounds() != focusedPlace_)
                focus(thing, false);
            return;
        }
        const auto things = path();
        auto next = std::find_if(things.begin(), things.end(), [this](const ThingInterface *thing) {
            return readsBefore(focusedPlace_, thing);
        });
        if (next == things.end())
            next = things.begin();
        if (next != things.end()) {
            focus(*next, true);
            return;
        }
        focus(nullptr, false);
        if (surface()->hasFocus())
            surface()->passFocusOn(true);
    }

    QRect focusedPlace() const
    {
        const ThingInterface *thing = focused();
        return thing ? thing->shown()->bounds() : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The focus is on the thing within: the plain pane around it does not claim it.
        if (focused())
            state.focused = false;
        return state;
    }

    static bool readsBefore(const QRect &place, const ThingInterface *thing)
    {
        const QRect other = thing->shown()->bounds();
        return place.top() != other.top() ? place.top() < other.top() : place.left() < other.left();
    }

private:
    void redrawFocus()
    {
        if (!focusedPlace_.isNull())
            surface()->update(focusedPlace_);
    }

    std::vector<ThingInterface *> things_; // in the order of the definition
    QString focused_;                      // the name of the thing on the keyboard path that has the focus
    QRect focusedPlace_;                   // where it stood when last seen
};

SurfaceInterface *interfaceOf(const Surface &surface)
{
    return dynamic_cast<SurfaceInterface *>(
        QAccessible::queryAccessibleInterface(const_cast<Surface *>(&surface)));
}

QAccessible::State ThingInterface::state() const
{
    QAccessible::State state;
    state.invisible = !shown();
    state.hasPopup = isHotspot();
    state.focusable = isHotspot() && keyboardPathActive();
    const SurfaceInterface *parent = surface_ ? interfaceOf(*surface_) : nullptr;
    state.focused = parent && parent->focused() == this && surface_->hasFocus();
    return state;
}

void ThingInterface::doAction(const QString &action)
{
    if (action != pressAction() || !canPress())
        return;
    QTimer::singleShot(0, surface_.data(), [surface = surface_.data(), name = name_] {
        SurfaceInterface *parent = interfaceOf(*surface);
        ThingInterface *thing = parent ? parent->thing(name) : nullptr;
        if (!thing || !thing->canPress())
            return;
        const QPoint at = thing->middle();
        surface->press(at, surface->mapToGlobal(at), Qt::LeftButton, Qt::NoModifier, PressFrom::Assistive);
    });
}

// A label, such as a message box's prompt, reads as text, not only as a name.
class LabelInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LabelInterface(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? all() : QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    QString text(int start, int end) const override { return all().mid(start, end - start); }
    int characterCount() const override { return int(all().size()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString all() const { return static_cast<QLabel *>(widget())->text(); }
};

const QMetaObject *windowClass = nullptr;

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        return new LabelInterface(label);
    if (auto *surface = qobject_cast<Surface *>(object))
        return new SurfaceInterface(surface);
    // A window, not a plain client area: screen readers announce a window by its title.
    if (object->isWidgetType() && windowClass && object->metaObject()->inherits(windowClass))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibility(const QMetaObject &windows)
{
    if (windowClass)
        return;
    windowClass = &windows;
    QAccessible::installFactory(factory);
}

void graphicChanged(Surface &surface, const Graphic &graphic, int depth)
{
    if (!QAccessible::isActive() || graphic.accessibleName().isEmpty())
        return;
    SurfaceInterface *interface = interfaceOf(surface);
    ThingInterface *thing = interface ? interface->thing(graphic.accessibleName()) : nullptr;
    if (!thing)
        return;
    thing->changedAt = thing->changedAt < 0 ? depth : std::min(thing->changedAt, depth);
    // A change made outside any handler is announced from the event loop.
    if (depth == 0 && !interface->flushQueued) {
        interface->flushQueued = true;
        QTimer::singleShot(0, &surface, [&surface] {
            if (SurfaceInterface *interface = interfaceOf(surface)) {
                interface->flushQueued = false;
                interface->announce([](int changedAt) { return changedAt == 0; });
            }
        });
    }
}

void handlerFinished(Surface &surface, int depth)
{
    if (!QAccessible::isActive())
        return;
    if (SurfaceInterface *interface = interfaceOf(surface))
        interface->announce([depth](int changedAt) { return changedAt >= depth; });
}

bool keyboardPathActive()
{
    return QAccessible::isActive();
}

void surfaceFocused(Surface &surface, Qt::FocusReason reason)
{
    SurfaceInterface *interface = keyboardPathActive() ? interfaceOf(surface) : nullptr;
    if (!interface)
        return;
    const auto things = interface->path();
    if (things.empty()) {
        interface->focus(nullptr, false);
        surface.passFocusOn(reason != Qt::BacktabFocusReason);
        return;
    }
    if (reason == Qt::TabFocusReason)
        interface->focus(things.front(), false);
    else if (reason == Qt::BacktabFocusReason)
        interface->focus(things.back(), false);
    else if (!interface->focused())
        interface->settleFocus();
    if (!interface->focused())
        interface->focus(things.front(), false);
    // Qt tells of the surface's own focus once this returns: the thing's is told after it.
    QTimer::singleShot(0, &surface, [&surface] {
        if (SurfaceInterface *interface = interfaceOf(surface))
            interface->reportFocus();
    });
}

bool stepFocus(Surface &surface, bool forward)
{
    SurfaceInterface *interface = keyboardPathActive() ? interfaceOf(surface) : nullptr;
    if (!interface)
        return false;
    const auto things = interface->path();
    auto it = std::find(things.begin(), things.end(), interface->focused());
    if (it == things.end())
        return false;
    if (forward ? it + 1 == things.end() : it == things.begin())
        return false;
    interface->focus(forward ? *(it + 1) : *(it - 1), true);
    return true;
}

void pressFocused(Surface &surface)
{
    SurfaceInterface *interface = keyboardPathActive() ? interfaceOf(surface) : nullptr;
    if (ThingInterface *thing = interface ? interface->focused() : nullptr)
        thing->doAction(QAccessibleActionInterface::pressAction());
}

QRect focusedPlace(const Surface &surface)
{
    const SurfaceInterface *interface = keyboardPathActive() ? interfaceOf(surface) : nullptr;
    return interface ? interface->focusedPlace() : QRect();
}

} // namespace forms
