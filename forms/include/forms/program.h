// The running program: the application description, the windows it has loaded, message boxes and End.
// A window is created from its type on first reference and exists at most once.
#pragma once

#include <forms/form.h>

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace forms {

struct AppDescription
{
    QString title{}; // the title of every message box shown without one of its own
    QString exeName{};
    QString projectName{};
    QString version{};
    QList<QImage> icon{}; // the application icon's sizes, shown in every window's frame
    // The font every control, popup and box draws its text in: the faces of one family, each a
    // TrueType or OpenType font's bytes, registered from memory before any window is built, and the
    // family's name, which every text asks for. A name no installed font has keeps the look the same
    // whatever fonts the machine has. No faces: the platform's sans serif.
    QList<QByteArray> fonts{};
    QString fontFamily{};
    // The installed desktop entry's id (its file name without ".desktop"), through which the desktop
    // finds the launcher, name and icon of the running windows (the Wayland app id).
    QString desktopEntry{};
    std::vector<WindowType> windows{};
    QString startup{}; // the window created and shown at start
    // Closing a window through its frame unloads it. The program ends when no window is left loaded;
    // with this set, also when no loaded window is left shown, since nothing could show one again.
    bool endWhenNoneShown = false;
};

class Program : private FormHost
{
public:
    explicit Program(AppDescription description);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    const AppDescription &description() const { return description_; }

    // Creates the startup window and shows it.
    void start();
    // The window of that name, created from its definition on the first reference.
    Form &form(const QString &name);
    // The window if it is loaded; creates nothing.
    Form *loaded(const QString &name) const;

    // A modal box with the prompt, one OK button and no icon, titled with the application title unless
    // a title is given. It stands over the window whose handler shows it. Returns when it is closed.
    void msgBox(const QString &prompt, const std::optional<QString> &title = std::nullopt);
    // Every window closes and the event loop stops; no further handler, timer or queued event runs.
    void end();
    bool hasEnded() const override { return ended_; }

    // Called by a window closed through its frame.
    void unload(Form &form) override;

    // Runs a handler of the window unless there is none or the program has ended.
    void dispatch(const ClickHandler &handler, Form &form) override;
    void dispatch(const MouseDownHandler &handler, Form &form, std::int16_t button, std::int16_t shift,
                  float x, float y) override;
    // How many handlers are running, each but the last waiting in a popup or box.
    int handlersRunning() const override { return int(running_.size()); }
    // The one rule for every kind of input to a window's widget, a mouse press, a click, a key or an
    // accessible action: it is blocked while a popup or a modal box is open, while the window is
    // hidden, minimized or disabled, and once the program has ended.
    bool inputBlocked(const QWidget &widget) const override;

private:
    Program &program() override { return *this; }
    const WindowType &type(const QString &name) const;
    template <typename Call> void run(Form &form, Call call);

    AppDescription description_;
    QIcon icon_;
    std::map<QString, std::unique_ptr<Form>> forms_;
    // The windows whose handlers are running, innermost last: a handler waiting in a box or popup lets
    // the handlers of timers run.
    std::vector<QPointer<Form>> running_;
    bool ended_ = false;
};

} // namespace forms
