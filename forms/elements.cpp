/*
 * Builds timers, popup menus, buttons and text boxes from their definitions. A timer's clock and a
 * call to elapse() meet in fire(), which passes the bound handler to the program through the form.
 * A menu item keeps its visibility in the Qt action it wraps, not in a copy of its own. The popup
 * is a child of the owner widget, which deletes it and its actions, so items must not be used
 * after that.
 */
#include "elements.h"

#include "form.h"
#include "program.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace forms {

namespace {

} // namespace

Timer::Timer(Form &form, const ElementDef &def) : form_(form), name_(def.name)
{
    clock_.setInterval(def.interval);
    // The turns of an animation are counted in whole intervals; a coarse timer may come early.
    clock_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock_, &QTimer::timeout, &form, [this] { fire(); });
    setEnabled(def.enabled);
}

void Timer::setEnabled(bool enabled)
{
    // Enabling a running timer returns here, so its current count goes on.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // With an interval of 0 the timer counts as enabled but its clock stays still; QTimer would
    // otherwise fire on every pass of the event loop.
    if (enabled && clock_.interval() > 0)
        clock_.start();
    else
        clock_.stop();
}

void Timer::elapse()
{
    if (!enabled_)
        return;
    // Restarted before the handler runs, so a handler that disables the timer leaves it stopped.
    // With an interval of 500, a call at 300 moves the next tick to 800.
    clock_.start();
    fire();
}

void Timer::fire()
{
    if (enabled_)
        form_.program().dispatch(handler, form_);
}

MenuItem::MenuItem(const MenuItemDef &def, QAction *action)
    : name_(def.name), caption_(def.caption), action_(action)
{
    action_->setVisible(def.visible);
}

bool MenuItem::isVisible() const
{
    return action_->isVisible();
}

void MenuItem::setVisible(bool visible)
{
    action_->setVisible(visible);
}

Menu::Menu(QWidget *owner, const ElementDef &def) : name_(def.name), popup_(new QMenu(def.caption, owner))
{
    if (def.visible)
        qFatal("Menu %s: menus serve only as popups and must be declared hidden", qPrintable(def.name));
    items_.reserve(def.items.size());
    for (const MenuItemDef &item : def.items) {
        // Captions are shown as they stand: "&" marks no access key in these menus.
        QString text = item.caption;
        // "A & B" becomes "A && B", which Qt draws with one ampersand.
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = popup_->addAction(text);
        action->setObjectName(item.name);
        items_.emplace_back(item, action);
    }
}

Menu::~Menu() = default;

CommandButton::CommandButton(QWidget *parent, const ElementDef &def) : QPushButton(def.caption, parent)
{
    setObjectName(def.name);
    setGeometry(pixelRect(def.place));
    setAutoDefault(false);
    setDefault(false);
    setEnabled(def.enabled);
    setVisible(def.visible);
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that is masked out; Shift+Enter and repeats
    // from a held key go to the base class.
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TextBox::TextBox(QWidget *parent, const ElementDef &def) : QPlainTextEdit(parent)
{
    setObjectName(def.name);
    setGeometry(pixelRect(def.place));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(def.multiLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WordWrap);
    setTabChangesFocus(true);
    if (def.borderStyle == 0)
        setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(2);
    if (def.locked) {
        // Read-only, yet the player may still focus it and select the text.
        setReadOnly(true);
        // Must follow setReadOnly(), which resets these flags.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // Last, so that the text is laid out once, at its final font, width and margin.
    setPlainText(def.text);
    setEnabled(def.enabled);
    setVisible(def.visible);
}

} // namespace forms
