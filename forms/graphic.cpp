/*
 * Holds what images and lines share, and tells the listener of a visibility change once it is
 * stored.
 */
#include <forms/graphic.h>

namespace forms {

Graphic::Graphic(const ElementDef &def)
    : name_(def.name), accessibleName_(def.accessibleName), kind_(def.kind), visible_(def.visible)
{
}

void Graphic::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (listener_)
        listener_->graphicChanged(*this);
}

} // namespace forms
