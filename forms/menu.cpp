#include <forms/menu.h>

#include <QAction>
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

Menu::Menu(QWidget *owner, const ElementDef &def) : name_(def.name), popup_(new QMenu(def.caption, owner))
{
    if (def.visible)
        qFatal("Menu %s: menus serve only as popups and must be declared hidden", qPrintable(def.name));
    // Screen readers name the popup after its menu.
    popup_->setAccessibleName(def.caption);
    items_.reserve(def.items.size());
    for (const MenuItemDef &item : def.items) {
        // Captions are shown as they stand: "&" marks no access key in these menus.
        QString text = item.caption;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = popup_->addAction(text);
        action->setObjectName(item.name);
        items_.emplace_back(item, action);
    }
}

Menu::~Menu() = default;

} // namespace forms
