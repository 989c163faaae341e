#include <forms/commandbutton.h>

#include <QKeyEvent>

namespace forms {

CommandButton::CommandButton(QWidget *parent, Dispatcher &events, const ElementDef &def)
    : QPushButton(def.caption, parent), events_(events)
{
    setObjectName(def.name);
    setGeometry(pixelRect(boxOf(def)));
    setAutoDefault(false);
    setDefault(false);
    setEnabled(def.enabled);
    setVisible(def.visible);
    // A key's press animation clicks a moment later; by then the window may have been disabled or
    // hidden by an earlier click, and a button there can no longer be clicked. The accessibility
    // interface may click it at any moment too: a click is taken only when a mouse player's would be.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!events_.inputBlocked(*this))
            events_.dispatch(handler);
    });
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace forms
