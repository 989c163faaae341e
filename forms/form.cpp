#include <forms/form.h>

#include "accessibility.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <set>

namespace forms {

namespace {

// Lets only the left button choose in a popup; other buttons outside it still dismiss it.
class LeftButtonOnly : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            auto *menu = static_cast<QWidget *>(watched);
            return mouse->button() != Qt::LeftButton && menu->rect().contains(mouse->position().toPoint());
        }
        default:
            return false;
        }
    }
};

// A popup opened while a screen reader listens opens with its first listed item selected, so that a screen
// reader reads it at once. On X11 the popup's own window then takes the focus, and the accessibility bridge
// tells of the window beneath as activated, after the item was told focused; a screen reader would read that
// window instead. The item is told focused once more after it.
class FirstItemSelected : public QObject
{
public:
    explicit FirstItemSelected(QMenu &popup) : popup_(popup)
    {
        QTimer::singleShot(0, this, [this] {
            const auto listed = popup_.actions();
            auto first =
                std::find_if(listed.begin(), listed.end(), [](QAction *a) { return a->isVisible(); });
            if (!popup_.isVisible() || popup_.activeAction() || first == listed.end())
                return;
            popup_.setActiveAction(*first);
            window_ = popup_.windowHandle();
            if (window_)
                window_->installEventFilter(this);
        });
    }
    ~FirstItemSelected() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { tellFocused(); });
        return false;
    }

private:
    void tellFocused()
    {
        QAction *active = popup_.activeAction();
        if (!active || !popup_.isVisible() || !QAccessible::isActive())
            return;
        QAccessibleEvent event(&popup_, QAccessible::Focus);
        event.setChild(int(popup_.actions().indexOf(active)));
        QAccessible::updateAccessibility(&event);
    }

    QMenu &popup_;
    QPointer<QWindow> window_;
};

} // namespace

Form::Form(FormHost &host, const WindowType &type)
    : host_(host), name_(type.definition.name), surface_(new Surface(this, *this, type.definition))
{
    const FormDef &def = type.definition;
    setObjectName(def.name);
    setWindowTitle(def.caption);
    setAccessibleDescription(def.accessibleDescription);
    setGeometry(pixelRect(def.clientArea));
    surface_->setGeometry(rect());
    build(def);
    bind(type.handlers);
    surface_->updateFocusPolicy();
    // Screen readers hear of a change once the handlers running when it was made have returned.
    connect(surface_, &Surface::changed, this,
            [this](const Graphic &graphic) { graphicChanged(*surface_, graphic, host_.handlersRunning()); });
}

Form::~Form() = default;

void Form::dispatch(ClickHandler handler)
{
    host_.dispatch(handler, *this);
}

void Form::dispatch(MouseDownHandler handler, std::int16_t button, std::int16_t shift, float x, float y)
{
    host_.dispatch(handler, *this, button, shift, x, y);
}

void Form::build(const FormDef &def)
{
    std::set<QString> names;
    auto claim = [&](const QString &name) {
        if (!names.insert(name).second)
            qFatal("Form %s: the name %s is declared twice", qPrintable(name_), qPrintable(name));
    };
    Dispatcher &events = *this;
    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const ElementDef &element : def.elements) {
        claim(element.name);
        switch (element.kind) {
        case Kind::Image:
            surface_->add(std::make_unique<Image>(element));
            break;
        case Kind::Line:
            surface_->add(std::make_unique<Line>(element));
            break;
        case Kind::CommandButton: {
            auto *button = new CommandButton(this, events, element);
            buttons_[element.name] = button;
            tabOrder.emplace_back(element.tabIndex, button);
            break;
        }
        case Kind::TextBox: {
            auto *box = new TextBox(this, element);
            textBoxes_[element.name] = box;
            tabOrder.emplace_back(element.tabIndex, box);
            break;
        }
        case Kind::Timer:
            timers_[element.name] = std::make_unique<Timer>(events, element);
            break;
        case Kind::Menu: {
            auto menu = std::make_unique<Menu>(this, element);
            for (MenuItem &item : menu->items()) {
                claim(item.name());
                menuItems_[item.name()] = &item;
            }
            menus_[element.name] = std::move(menu);
            break;
        }
        }
    }
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto &l, const auto &r) { return l.first < r.first; });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    // The surface comes last; it takes the focus only while its things are on the keyboard path
    // (the constructor sets its policy once the handlers are bound). Qt orders only widgets that
    // take the focus, so it is placed while it does.
    surface_->setFocusPolicy(Qt::TabFocus);
    if (!tabOrder.empty())
        setTabOrder(tabOrder.back().second, surface_);
    if (!tabOrder.empty())
        tabOrder.front().second->setFocus();
}

void Form::bind(const std::vector<Handler> &handlers)
{
    auto once = [this](auto &slot, const auto &handler, const QString &element) {
        if (slot)
            qFatal("Form %s: %s has two handlers for one event", qPrintable(name_), qPrintable(element));
        slot = handler;
    };
    for (const Handler &h : handlers) {
        switch (h.event) {
        case Event::Click:
            if (auto it = buttons_.find(h.element); it != buttons_.end())
                once(it->second->handler, h.plain, h.element);
            else
                once(menuItem(h.element).handler, h.plain, h.element);
            break;
        case Event::MouseDown:
            once(image(h.element).mouseDown, h.mouseDown, h.element);
            break;
        case Event::Timer:
            once(timer(h.element).handler, h.plain, h.element);
            break;
        }
    }
}

void Form::missing(const char *kind, const QString &name) const
{
    qFatal("Form %s has no %s named %s", qPrintable(name_), kind, qPrintable(name));
}

template <typename Map> auto &Form::find(const Map &elements, const char *kind, const QString &name) const
{
    auto it = elements.find(name);
    if (it == elements.end())
        missing(kind, name);
    return *it->second;
}

template <typename Graphic>
Graphic &Form::findGraphic(Kind kind, const char *kindName, const QString &name) const
{
    forms::Graphic *graphic = surface_->find(name);
    if (!graphic || graphic->kind() != kind)
        missing(kindName, name);
    return static_cast<Graphic &>(*graphic);
}

Image &Form::image(const QString &name) const
{
    return findGraphic<Image>(Kind::Image, "image", name);
}

Line &Form::line(const QString &name) const
{
    return findGraphic<Line>(Kind::Line, "line", name);
}

Timer &Form::timer(const QString &name) const
{
    return find(timers_, "timer", name);
}

MenuItem &Form::menuItem(const QString &name) const
{
    return find(menuItems_, "menu item", name);
}

Menu &Form::menu(const QString &name) const
{
    return find(menus_, "menu", name);
}

CommandButton &Form::commandButton(const QString &name) const
{
    return find(buttons_, "command button", name);
}

TextBox &Form::textBox(const QString &name) const
{
    return find(textBoxes_, "text box", name);
}

void Form::popupMenu(const QString &menuName)
{
    Menu &chosenMenu = menu(menuName);
    const auto &items = chosenMenu.items();
    if (host_.hasEnded() || std::none_of(items.begin(), items.end(), [](auto &i) { return i.isVisible(); }))
        return;
    QMenu *popup = chosenMenu.popup();
    LeftButtonOnly leftOnly;
    popup->installEventFilter(&leftOnly);
    // A click closes the popup before its item triggers; an item triggered through the accessibility
    // interface does not, so the popup is closed here, and exec() returns the same way for both.
    QAction *chosen = nullptr;
    // Only a listed item can be chosen, however it was triggered.
    const auto choice = connect(popup, &QMenu::triggered, popup, [popup, &chosen](QAction *action) {
        if (!action->isVisible())
            return;
        chosen = action;
        popup->hide();
    });
    // Opened by the keyboard path or a screen reader's action, or by any press while a screen reader
    // is on (its own click is a pointer press): a mouse player's press alone selects nothing.
    std::optional<FirstItemSelected> firstSelected;
    if (surface_->pressIsAssistive() || surface_->keyboardPathActive())
        firstSelected.emplace(*popup);
    popup->exec(surface_->pointerOnScreen());
    firstSelected.reset();
    disconnect(choice);
    popup->removeEventFilter(&leftOnly);
    for (const MenuItem &item : items)
        if (chosen && item.action() == chosen)
            dispatch(item.handler);
}

void Form::stopTimers()
{
    for (auto &[name, timer] : timers_)
        timer->setEnabled(false);
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (!host_.hasEnded())
        host_.unload(*this);
}

void Form::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) // minimised: the desktop shows it again
        return;
    // Hidden by the program: a moment later, once the window shown in its place has been drawn, it
    // gives back its native window and the pixels kept for it (a quarter of a megabyte for the
    // intro). Shown again, it would have both made anew.
    constexpr int kReleaseAfterMs = 250;
    QTimer::singleShot(kReleaseAfterMs, this, [this] {
        if (isVisible())
            return;
        destroy();
        // Qt sends the display what it has queued when it next looks at the display's events, which
        // a timer does not wake it to do, a posted call does: with this empty one the display ends
        // the window now, not in the middle of answering the player's next press.
        QMetaObject::invokeMethod(
            this, [] {}, Qt::QueuedConnection);
    });
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout stays put: a larger window shows more white, a smaller one cuts off the right and bottom.
    surface_->setGeometry(rect());
}

} // namespace forms
