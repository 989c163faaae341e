#include <forms/program.h>

#include "accessibility.h"
#include "look.h"
#include "messagebox.h"

#include <forms/fontlist.h>

#include <QApplication>

#include <algorithm>

#ifdef Q_OS_WASM
#include <emscripten.h>

// Tells the page that the program has ended, through Emscripten's hook for it, Module.onExit.
EM_JS(void, quib_tell_page_ended, (int status), {
    if (Module["onExit"])
        Module["onExit"](status);
});
#endif

namespace forms {

Program::Program(AppDescription description) : description_(std::move(description))
{
    QCoreApplication::setApplicationName(description_.title);
    QCoreApplication::setApplicationVersion(description_.version);
    QGuiApplication::setDesktopFileName(description_.desktopEntry);
    installAccessibility(Form::staticMetaObject);
    // Windows end the program through unload(), which knows about hidden but loaded windows.
    QApplication::setQuitOnLastWindowClosed(false);
    applyLook(description_.fonts, description_.fontFamily);
    // The program's icon stands on its windows' frames, and on their boxes', which take their
    // window's. It is not Qt's icon for every window: a popup would carry it too, sent to the display
    // with each popup's first opening, though no desktop shows a popup's icon.
    for (const QImage &size : description_.icon)
        icon_.addPixmap(QPixmap::fromImage(size));
    QStringList texts;
    for (const WindowType &window : description_.windows) {
        if (window.definition.name.isEmpty())
            qFatal("A window of %s has no name", qPrintable(description_.projectName));
        for (const ElementDef &element : window.definition.elements) {
            texts << element.caption << element.text;
            for (const MenuItemDef &item : element.items)
                texts << item.caption;
        }
    }
    if (!description_.fonts.isEmpty())
        listMachineFontsFor(texts, description_.fonts.first());
    type(description_.startup);
}

Program::~Program() = default;

const WindowType &Program::type(const QString &name) const
{
    for (const WindowType &window : description_.windows)
        if (window.definition.name == name)
            return window;
    qFatal("%s has no window named %s", qPrintable(description_.projectName), qPrintable(name));
}

void Program::start()
{
    // Shown at its place and size, as every window is: show() would open it full screen where the
    // platform asks for that (a browser's).
    form(description_.startup).setVisible(true);
}

Form &Program::form(const QString &name)
{
    auto it = forms_.find(name);
    if (it == forms_.end()) {
        FormHost &host = *this;
        it = forms_.emplace(name, std::make_unique<Form>(host, type(name))).first;
        it->second->setWindowIcon(icon_);
    }
    return *it->second;
}

Form *Program::loaded(const QString &name) const
{
    auto it = forms_.find(name);
    return it == forms_.end() ? nullptr : it->second.get();
}

template <typename Call> void Program::run(Form &form, Call call)
{
    running_.emplace_back(&form);
    call();
    // Counted before the pop, so the handler just finished is included: 1 for an outermost one, 2
    // for a timer's handler that ran while a click's waited in a box.
    const int depth = handlersRunning();
    running_.pop_back();
    // What the handler changed is complete: screen readers are told now.
    if (!ended_)
        for (const auto &[name, loaded] : forms_)
            handlerFinished(loaded->surface(), depth);
}

bool Program::inputBlocked(const QWidget &widget) const
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return true;
    return ended_ || !widget.isVisible() || !widget.isEnabled() || widget.window()->isMinimized();
}

void Program::dispatch(const ClickHandler &handler, Form &form)
{
    if (handler && !ended_)
        run(form, [&] { handler(form); });
}

void Program::dispatch(const MouseDownHandler &handler, Form &form, std::int16_t button, std::int16_t shift,
                       float x, float y)
{
    // Not while a handler has yet to return from a popup or box that has already closed: where the
    // platform delivers a press before a nested loop has returned (the browser's, which resumes it
    // in a later task), it would otherwise run a handler inside the one still waiting.
    if (handler && !ended_ && running_.empty())
        run(form, [&] { handler(form, button, shift, x, y); });
}

void Program::msgBox(const QString &prompt, const std::optional<QString> &title)
{
    if (ended_)
        return;
    // Over the window whose handler shows it, even should that window be unloaded while it is open.
    QWidget *owner = running_.empty() ? nullptr : running_.back().data();
    if (!description_.fonts.isEmpty())
        listMachineFontsFor({prompt, title.value_or(QString())}, description_.fonts.first());
    showMessageBox(owner, prompt, title.value_or(description_.title));
}

void Program::end()
{
    if (ended_)
        return;
    ended_ = true;
    for (auto &[name, form] : forms_) {
        form->stopTimers();
        form->hide();
    }
    // A popup left open would stay on screen and keep the input.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Leaves every event loop, the nested ones of open popups and boxes included.
    QCoreApplication::exit(0);
#ifdef Q_OS_WASM
    // In a browser the toolkit's own loop is the page's, which never returns to main(): the page is
    // told here. The program stays as it is, its windows hidden, so that whatever the page still
    // delivers finds everything in place.
    quib_tell_page_ended(0);
#endif
}

void Program::unload(Form &form)
{
    auto it = forms_.find(form.name());
    if (it == forms_.end() || it->second.get() != &form)
        return;
    form.stopTimers();
    // Released first, since the erase would otherwise delete the window at once, perhaps under its
    // own running handler. After the erase, form() with this name builds a new window.
    it->second.release()->deleteLater();
    forms_.erase(it);
    // Taken after the erase, so the closing window does not count. With one hidden window still
    // loaded this is true, yet the program ends only if endWhenNoneShown is set.
    const bool noneShown = std::none_of(forms_.begin(), forms_.end(),
                                        [](const auto &entry) { return entry.second->isVisible(); });
    if (forms_.empty() || (description_.endWhenNoneShown && noneShown))
        end();
}

} // namespace forms
