#include "accessibility.h"

#include "screenreaders.h"

#include <forms/surface.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace forms {

namespace {

// One named thing of a surface (keyboardpath.h) as a screen reader sees it. Like a cell of an item
// view it has no QObject of its own; its identity lasts as long as its surface's interface.
class ThingInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ThingInterface(Surface &surface, QString name) : surface_(&surface), name_(std::move(name)) {}

    const QString &name() const { return name_; }
    const Thing *thing() const { return surface_ ? surface_->keyboardPath().thing(name_) : nullptr; }
    bool shown() const { return thing() && thing()->shown(); }
    bool isHotspot() const { return thing() && thing()->takesPress(); }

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
        if (!shown())
            return {};
        const QRect place = thing()->place();
        return {surface_->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override
    {
        return isHotspot() ? QAccessible::Button : QAccessible::Graphic;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const Thing *own = thing();
        state.invisible = !shown();
        state.hasPopup = isHotspot();
        state.focusable = own && own->actsOnPointer() && surface_->keyboardPathActive();
        state.focused = own && surface_->keyboardPathActive() && surface_->keyboardPath().focused() == own &&
                        surface_->hasFocus();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && isHotspot()
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    // Offered only while it would be taken, so that nothing is pressable behind a popup or a box.
    QStringList actionNames() const override
    {
        return surface_ && surface_->canPress(name_) ? QStringList{pressAction()} : QStringList();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    // Returns at once, as a real press is queued too.
    void doAction(const QString &action) override
    {
        if (action == pressAction() && surface_)
            surface_->pressThing(name_);
    }

    // What screen readers were last told: whether it was shown, and where.
    bool announcedShown = false;
    QRect announcedRect;
    // The depth of the outermost handler that changed the thing since then; -1 when none did.
    int changedAt = -1;

private:
    QPointer<Surface> surface_;
    QString name_;
};

// The surface as a plain pane whose children are its shown things in reading order.
class SurfaceInterface : public QAccessibleWidget
{
public:
    explicit SurfaceInterface(Surface *surface) : QAccessibleWidget(surface, QAccessible::Pane)
    {
        for (const Thing &thing : surface->keyboardPath().things()) {
            things_.push_back(new ThingInterface(*surface, thing.name()));
            QAccessible::registerAccessibleInterface(things_.back());
            things_.back()->announcedShown = things_.back()->shown();
            things_.back()->announcedRect = things_.back()->rect();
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
        for (const Thing *thing : surface()->keyboardPath().shown())
            shown.push_back(this->thing(thing->name()));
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
    QAccessibleInterface *focusChild() const override
    {
        const Thing *focused =
            surface()->keyboardPathActive() ? surface()->keyboardPath().focused() : nullptr;
        return focused && surface()->hasFocus() ? thing(focused->name()) : QAccessibleWidget::focusChild();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // While there are things on the path the focus is on one of them: the plain pane around them
        // never claims it, not even between the going of one and the focus on the next.
        if (surface()->keyboardPathActive() && !surface()->keyboardPath().path().empty())
            state.focused = false;
        return state;
    }

    // Tells screen readers what changed in the things that `due` selects by the depth of their
    // change; the focus follows the things first, so that a thing that goes is no longer focused.
    template <typename Due> void announce(Due due)
    {
        surface()->settleFocus();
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
    }

    bool flushQueued = false;

private:
    std::vector<ThingInterface *> things_; // in the order of the definition
};

SurfaceInterface *interfaceOf(const Surface &surface)
{
    return dynamic_cast<SurfaceInterface *>(
        QAccessible::queryAccessibleInterface(const_cast<Surface *>(&surface)));
}

// Tells screen readers which thing has the focus, as a widget's focus is told.
void reportFocus(Surface *surface, const QString &name)
{
    SurfaceInterface *interface = interfaceOf(*surface);
    ThingInterface *thing = interface ? interface->thing(name) : nullptr;
    if (!thing || !QAccessible::isActive())
        return;
    QAccessibleEvent event(thing, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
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

// A window, read by its title, and by its description until it has given the keyboard away once (to
// a popup, a box or another window). A screen reader reads the name and description of a window each
// time it becomes active again; the player heard what the window is when it opened, and hears its
// name alone when it comes back, before the thing that has the focus.
class WindowInterface : public QAccessibleWidget
{
public:
    explicit WindowInterface(QWidget *window) : QAccessibleWidget(window, QAccessible::Window)
    {
        qApp->installEventFilter(new Watch(window, described_));
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Description && !*described_ ? QString() : QAccessibleWidget::text(t);
    }

private:
    // Tells when the window gave the keyboard away: it was deactivated, or what had the focus in it
    // lost it to a popup.
    class Watch : public QObject
    {
    public:
        Watch(QWidget *window, std::shared_ptr<bool> described)
            : QObject(window), described_(std::move(described))
        {
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            const QEvent::Type type = event->type();
            if (type != QEvent::WindowDeactivate && type != QEvent::FocusOut)
                return false;
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == parent()) {
                *described_ = false;
                qApp->removeEventFilter(this);
            }
            return false;
        }

    private:
        std::shared_ptr<bool> described_;
    };

    std::shared_ptr<bool> described_ = std::make_shared<bool>(true);
};

const QMetaObject *windowClass = nullptr;

// What the run time tells screen readers passes through here. Qt tells of a widget's focus as the
// widget takes it; a surface whose thing holds the focus tells of that thing itself, at once after
// (Surface::thingFocused), so Qt's word on the plain pane is not passed on: a screen reader would
// hear the pane, and, where the thing that had the focus just went, say it ("panel.").
QAccessible::UpdateHandler passOn = nullptr;

void tell(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus && event->child() < 0) {
        auto *surface = qobject_cast<Surface *>(event->object());
        if (surface && surface->keyboardPathActive() && surface->keyboardPath().focused())
            return;
    }
    if (passOn) {
        passOn(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(tell);
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        return new LabelInterface(label);
    if (auto *surface = qobject_cast<Surface *>(object)) {
        QObject::connect(surface, &Surface::thingFocused, surface,
                         [surface](const QString &name) { reportFocus(surface, name); });
        return new SurfaceInterface(surface);
    }
    // A window, not a plain client area: screen readers announce a window by its title.
    if (object->isWidgetType() && windowClass && object->metaObject()->inherits(windowClass))
        return new WindowInterface(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installAccessibility(const QMetaObject &windows)
{
    if (windowClass)
        return;
    windowClass = &windows;
    QAccessible::installFactory(factory);
    passOn = QAccessible::installUpdateHandler(tell);
}

void graphicChanged(Surface &surface, const Graphic &graphic, int depth)
{
    if (!ScreenReaders::listening() || graphic.accessibleName().isEmpty())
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
    if (!ScreenReaders::listening())
        return;
    if (SurfaceInterface *interface = interfaceOf(surface))
        interface->announce([depth](int changedAt) { return changedAt >= depth; });
}

} // namespace forms
