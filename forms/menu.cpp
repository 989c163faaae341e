#include <forms/menu.h>

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace forms {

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

Menu::Menu(QWidget *owner, const ElementDef &def) : name_(def.name), caption_(def.caption), owner_(owner)
{
    if (def.visible)
        qFatal("Menu %s: menus serve only as popups and must be declared hidden", qPrintable(def.name));
    items_.reserve(def.items.size());
    for (const MenuItemDef &item : def.items) {
        // Captions are shown as they stand: "&" marks no access key in these menus.
        QString text = item.caption;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        auto *action = new QAction(text, owner);
        action->setObjectName(item.name);
        items_.emplace_back(item, action);
    }
}

Menu::~Menu() = default;

QMenu *Menu::popup() const
{
    // Made when it first opens, not with its window: the scene's four popups cost a sixth of the
    // work of showing it, and most are opened late or never.
    if (!popup_) {
        popup_ = new QMenu(caption_, owner_);
        // Screen readers name the popup after its menu.
        popup_->setAccessibleName(caption_);
        // No icon: no desktop shows one on a popup. An empty one keeps Qt from taking its window's.
        popup_->setWindowIcon(QIcon());
        for (const MenuItem &item : items_)
            popup_->addAction(item.action());
    }
    return popup_;
}

} // namespace forms
