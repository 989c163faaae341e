// A top-level menu and its items. A menu never stands on a menu bar; it serves only as a popup of its
// visible items, which its window opens (Form::popupMenu).
#pragma once

#include <forms/windowtype.h>

#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace forms {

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

class Menu
{
public:
    Menu(QWidget *owner, const ElementDef &def);
    ~Menu();

    const QString &name() const { return name_; }
    // The popup of its items, owned by the menu's window.
    QMenu *popup() const;
    const std::vector<MenuItem> &items() const { return items_; }
    std::vector<MenuItem> &items() { return items_; }

private:
    QString name_;
    QString caption_;
    QWidget *owner_;
    mutable QMenu *popup_ = nullptr;
    std::vector<MenuItem> items_;
};

} // namespace forms
