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

class Form;
class Program;

// What a window asks of the program that loaded it: the program the game's handlers reach, its
// handlers run, its input rule and its end. A window needs nothing above this.
class FormHost
{
public:
    virtual Program &program() = 0;
    // Runs a handler of the window unless there is none or the program has ended.
    virtual void dispatch(const ClickHandler &handler, Form &form) = 0;
    virtual void dispatch(const MouseDownHandler &handler, Form &form, std::int16_t button,
                          std::int16_t shift, float x, float y) = 0;
    virtual bool inputBlocked(const QWidget &widget) const = 0;
    virtual int handlersRunning() const = 0;
    virtual bool hasEnded() const = 0;
    // Called by a window closed through its frame.
    virtual void unload(Form &form) = 0;

protected:
    ~FormHost() = default;
};

// Its elements raise their events through the window, their dispatcher, which has the program run the
// bound handlers.
class Form : public QWidget, private Dispatcher
{
    Q_OBJECT
public:
    Form(FormHost &host, const WindowType &type);
    ~Form() override;

    Program &program() const { return host_.program(); }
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
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dispatch(ClickHandler handler) override;
    void dispatch(MouseDownHandler handler, std::int16_t button, std::int16_t shift, float x,
                  float y) override;
    bool inputBlocked(const QWidget &widget) const override { return host_.inputBlocked(widget); }
    void build(const FormDef &def);
    void bind(const std::vector<Handler> &handlers);
    [[noreturn]] void missing(const char *kind, const QString &name) const;
    template <typename Map> auto &find(const Map &elements, const char *kind, const QString &name) const;
    template <typename Graphic>
    Graphic &findGraphic(Kind kind, const char *kindName, const QString &name) const;

    FormHost &host_;
    QString name_;
    Surface *surface_;
    std::map<QString, CommandButton *> buttons_;
    std::map<QString, TextBox *> textBoxes_;
    std::map<QString, std::unique_ptr<Timer>> timers_;
    std::map<QString, std::unique_ptr<Menu>> menus_;
    std::map<QString, MenuItem *> menuItems_;
};

} // namespace forms
