#include "program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>

namespace forms {

Program::Program(AppDescription description) : description_(std::move(description))
{
    QCoreApplication::setApplicationName(description_.title);
    QCoreApplication::setApplicationVersion(description_.version);
    // Windows end the program through unload(), which knows about hidden but loaded windows.
    QApplication::setQuitOnLastWindowClosed(false);
    // One look on every desktop, whatever theme it offers.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // One font for every control, popup and box: a plain sans serif at 11 pixels, the size at which
    // the captions and texts fit the places their definitions give them.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    if (!description_.icon.isEmpty()) {
        QIcon icon;
        for (const QString &size : description_.icon)
            icon.addFile(size);
        QApplication::setWindowIcon(icon);
    }
    for (const WindowType &window : description_.windows)
        if (window.definition.name.isEmpty())
            qFatal("A window of %s has no name", qPrintable(description_.projectName));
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
    form(description_.startup).show();
}

Form &Program::form(const QString &name)
{
    auto it = forms_.find(name);
    if (it == forms_.end())
        it = forms_.emplace(name, std::make_unique<Form>(*this, type(name))).first;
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
    running_.pop_back();
}

void Program::dispatch(ClickHandler handler, Form &form)
{
    if (handler && !ended_)
        run(form, [&] { handler(form); });
}

void Program::dispatch(MouseDownHandler handler, Form &form, std::int16_t button, std::int16_t shift, float x,
                       float y)
{
    if (handler && !ended_)
        run(form, [&] { handler(form, button, shift, x, y); });
}

void Program::msgBox(const QString &prompt, const std::optional<QString> &title)
{
    if (ended_)
        return;
    // Owned by the window whose handler shows it, so it is that window's transient and is centred on
    // it. It lives on the heap, and the guard lets it go with that window should the window be unloaded
    // while the box is open.
    QWidget *owner = running_.empty() ? nullptr : running_.back().data();
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, title.value_or(description_.title),
                                                prompt, QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    // Some desktop themes put a picture on the OK button; these boxes show words alone.
    box->button(QMessageBox::Ok)->setIcon(QIcon());
    box->exec();
    delete box.data();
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
}

void Program::unload(Form &form)
{
    auto it = forms_.find(form.name());
    if (it == forms_.end() || it->second.get() != &form)
        return;
    form.stopTimers();
    it->second.release()->deleteLater();
    forms_.erase(it);
    const bool noneShown = std::none_of(forms_.begin(), forms_.end(),
                                        [](const auto &entry) { return entry.second->isVisible(); });
    if (forms_.empty() || (description_.endWhenNoneShown && noneShown))
        end();
}

int run(int &argc, char **argv, AppDescription description)
{
    QApplication application(argc, argv);
    Program program(std::move(description));
    program.start();
    return application.exec();
}

} // namespace forms
