// A push button that clicks on a mouse click, its access key, Space, and Enter while it has the focus.
// It is never a window's default button. Its Click event is raised through the dispatcher.
#pragma once

#include <forms/dispatcher.h>

#include <QPushButton>

namespace forms {

class CommandButton : public QPushButton
{
    Q_OBJECT
public:
    CommandButton(QWidget *parent, Dispatcher &events, const ElementDef &def);
    ClickHandler handler = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Dispatcher &events_;
};

} // namespace forms
