// The running program: the application description, the windows it has loaded, message boxes and End.
// A window is created from its type on first reference and exists at most once.
#pragma once

#include <forms/form.h>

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
    // The installed desktop entry's id (its file name without ".desktop"), through which the desktop
    // finds the launcher, name and icon of the running windows (the Wayland app id).
    QString desktopEntry{};
    std::vector<WindowType> windows{};
    QString startup{}; // the window created and shown at start
    // Closing a window through its frame unloads it. The program ends when no window is left loaded;
    // with this set, also when no loaded window is left shown, since nothing could show one again.
    bool endWhenNoneShown = false;
};

class Program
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
    bool hasEnded() const { return ended_; }

    // Called by a window closed through its frame.
    void unload(Form &form);

    // Runs a handler of the window unless there is none or the program has ended.
    void dispatch(ClickHandler handler, Form &form);
    void dispatch(MouseDownHandler handler, Form &form, std::int16_t button, std::int16_t shift, float x,
                  float y);
    // How many handlers are running, each but the last waiting in a popup or box.
    int handlersRunning() const { return int(running_.size()); }

private:
    const WindowType &type(const QString &name) const;
    template <typename Call> void run(Form &form, Call call);

    AppDescription description_;
    std::map<QString, std::unique_ptr<Form>> forms_;
    // The windows whose handlers are running, innermost last: a handler waiting in a box or popup lets
    // the handlers of timers run.
    std::vector<QPointer<Form>> running_;
    bool ended_ = false;
};

// Starts the program in a new QApplication and runs its event loop; returns the exit status. The
// program takes no command line: its arguments are ignored. With no display to show it on, prints
// one line to standard error and ends the process with status 1.
int run(int argc, char **argv, AppDescription description);

} // namespace forms
