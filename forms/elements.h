// The non-drawn elements of a window: timers and menus, and the window's real Qt controls.
#pragma once

#include "windowtype.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

class QAction;
class QMenu;

namespace forms {

class Form;

// Raises its Timer event every interval while enabled. Enabling a disabled timer starts a fresh
// count; disabling it stops the count, and an event that was due is never delivered afterwards.
class Timer
{
public:
    Timer(Form &form, const ElementDef &def);

    const QString &name() const { return name_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return clock_.interval(); }
    // Delivers the event now, exactly as the clock does when the interval has elapsed.
    void elapse();
    TimerHandler handler = nullptr;

private:
    void fire();

    Form &form_;
    QString name_;
    QTimer clock_;
    bool enabled_ = false;
};

class MenuItem
{
public:
    MenuItem(const MenuItemDef &def, QAction *action);

    const QString &name() const { return name_; }
    const QString &caption() const { return caption_; }
    bool isVisible() const;
    // Listed in the popup, or left out, from the next opening on.
    void setVisible(bool visible);
    QAction *action() const { return action_; }
    ClickHandler handler = nullptr;

private:
    QString name_;
    QString caption_;
    QAction *action_;
};

// A top-level menu. It never stands on a menu bar; it serves only as a popup of its items.
class Menu
{
public:
    Menu(QWidget *owner, const ElementDef &def);
    ~Menu();

    const QString &name() const { return name_; }
    QMenu *popup() const { return popup_; }
    const std::vector<MenuItem> &items() const { return items_; }
    std::vector<MenuItem> &items() { return items_; }

private:
    QString name_;
    QMenu *popup_;
    std::vector<MenuItem> items_;
};

// A push button that, like the buttons of classic dialogs, also clicks on Enter while focused.
class CommandButton : public QPushButton
{
    Q_OBJECT
public:
    CommandButton(QWidget *parent, const ElementDef &def);
    ClickHandler handler = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    TextBox(QWidget *parent, const ElementDef &def);
};

} // namespace forms
