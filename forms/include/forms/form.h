// A top-level window built from its window type: a surface for images and lines, real Qt widgets
// for buttons and text boxes, timers and popup menus, every element reached by its name.
// Visible and Enabled of the window are QWidget's own.
#pragma once

#include <forms/commandbutton.h>
#include <forms/dispatcher.h>
#include <forms/image.h>
#include <forms/line.h>
#include <forms/menu.h>
#include <forms/surface.h>
#include <forms/textbox.h>
#include <forms/timer.h>

#include <QWidget>
#include <map>
#include <memory>

namespace forms {

class Program;

// Its elements raise their events through the window, their dispatcher, which has the program run the
// bound handlers.
class Form : public QWidget, private Dispatcher
{
    Q_OBJECT
public:
    Form(Program &program, const WindowType &type);
    ~Form() override;

    Program &program() const { return program_; }
    const QString &name() const { return name_; }

    // Element look-ups; a name the definition does not hold is a programming error and aborts.
    Image &image(const QString &name) const;
    Line &line(const QString &name) const;
    Timer &timer(const QString &name) const;
    MenuItem &menuItem(const QString &name) const;
    Menu &menu(const QString &name) const;
    CommandButton &commandButton(const QString &name) const;
    TextBox &textBox(const QString &name) const;
    Surface &surface() const { return *surface_; }

    // Shows the menu's visible items at the mouse pointer, left edge there; the left button chooses.
    // Returns after the chosen item's Click handler has run, or after the popup was dismissed.
    void popupMenu(const QString &menuName);
    // Stops every timer of the window for good.
    void stopTimers();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dispatch(ClickHandler handler) override;
    void dispatch(MouseDownHandler handler, std::int16_t button, std::int16_t shift, float x,
                  float y) override;
    void build(const FormDef &def);
    void bind(const std::vector<Handler> &handlers);
    [[noreturn]] void missing(const char *kind, const QString &name) const;
    template <typename Map> auto &find(const Map &elements, const char *kind, const QString &name) const;
    template <typename Graphic>
    Graphic &findGraphic(Kind kind, const char *kindName, const QString &name) const;

    Program &program_;
    QString name_;
    Surface *surface_;
    std::map<QString, CommandButton *> buttons_;
    std::map<QString, TextBox *> textBoxes_;
    std::map<QString, std::unique_ptr<Timer>> timers_;
    std::map<QString, std::unique_ptr<Menu>> menus_;
    std::map<QString, MenuItem *> menuItems_;
};

} // namespace forms
