#include <forms/program.h>

#include "accessibility.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMessageBox>
#include <QProxyStyle>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace forms {

namespace {

// Fusion, except that dialog buttons carry no picture: the boxes show words alone, on every desktop.
// Asked through the style, a button box never looks the picture up; the standard one of an OK button
// is read from three PNG files through Qt's image plug-ins, for every box.
class WordsOnlyStyle : public QProxyStyle
{
public:
    WordsOnlyStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *answer) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

} // namespace

Program::Program(AppDescription description) : description_(std::move(description))
{
    QCoreApplication::setApplicationName(description_.title);
    QCoreApplication::setApplicationVersion(description_.version);
    QGuiApplication::setDesktopFileName(description_.desktopEntry);
    installAccessibility();
    // Windows end the program through unload(), which knows about hidden but loaded windows.
    QApplication::setQuitOnLastWindowClosed(false);
    // One look on every desktop, whatever theme it offers.
    QApplication::setStyle(new WordsOnlyStyle);
    // One font for every control, popup and box: a plain sans serif at 11 pixels, the size at which
    // the captions and texts fit the places their definitions give them.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    if (!description_.icon.isEmpty()) {
        QIcon icon;
        for (const QImage &size : description_.icon)
            icon.addPixmap(QPixmap::fromImage(size));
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
    const int depth = handlersRunning();
    running_.pop_back();
    // What the handler changed is complete: screen readers are told now.
    if (!ended_)
        for (const auto &[name, loaded] : forms_)
            handlerFinished(loaded->surface(), depth);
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

namespace {

// A box's title stands in its frame's title bar, drawn by the window manager (on Wayland, often by
// the toolkit's own decorations) in a font the program cannot know. Desktops title their frames in
// bold type of up to 11 points, about 15 pixels, and give the icon and up to three buttons room
// beside the title.
constexpr int kTitleFontPixels = 15;
constexpr int kFrameButtonsRoom = 128;

// Makes the box at least wide enough for its whole title beside the frame's buttons. The prompt is
// laid out as before; only the row of the OK button grows, which a message box keeps its width to.
void fitTitle(QMessageBox &box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPixelSize(std::max(QFontInfo(font).pixelSize(), kTitleFontPixels));
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kFrameButtonsRoom;
    const QMargins margins = box.layout()->contentsMargins();
    if (auto *buttons = box.findChild<QDialogButtonBox *>())
        buttons->setMinimumWidth(width - margins.left() - margins.right());
}

} // namespace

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
    fitTitle(*box);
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

namespace {

// Qt gives up with a fatal error, and aborts, when it can reach no display. Until the toolkit has
// started, its messages are held back: on such a failure the player reads one line and the program
// ends with status 1; once it has started, they are passed on as they came.
struct HeldMessage
{
    QtMsgType type;
    const char *file; // the context's strings are literals, and live as long as the program
    int line;
    const char *function;
    const char *category;
    QString text;
};

struct StartupMessages
{
    QByteArray exeName;
    std::vector<HeldMessage> held{};
};
StartupMessages *startup = nullptr;

QByteArray describe(const char *variable)
{
    return qEnvironmentVariableIsSet(variable) ? '"' + qgetenv(variable) + '"' : QByteArray("not set");
}

void holdStartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        startup->held.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    QByteArray line = startup->exeName + ": cannot open the display: no X11 display (DISPLAY " +
                      describe("DISPLAY") + ") or Wayland display (WAYLAND_DISPLAY " +
                      describe("WAYLAND_DISPLAY") + ") could be reached";
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        line += " with QT_QPA_PLATFORM " + describe("QT_QPA_PLATFORM");
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    // The toolkit is half started: leave at once, without running its destructors.
    std::_Exit(1);
}

// Leaves out of the start what Qt would load by default and this program never uses. An input method
// serves typing into a text box; when no window has a text box that takes typing, none is loaded
// (the platform's compose plug-in by default, or the one the desktop names, which may start talking
// to its daemon). Keys still reach buttons and boxes, and the accessibility bridge is untouched.
void leaveOutWhatIsNeverUsed(const AppDescription &description)
{
    const bool typing =
        std::any_of(description.windows.begin(), description.windows.end(), [](const WindowType &w) {
            return std::any_of(w.definition.elements.begin(), w.definition.elements.end(),
                               [](const ElementDef &e) { return e.kind == Kind::TextBox && !e.locked; });
        });
    if (!typing)
        qputenv("QT_IM_MODULE", "none");
}

} // namespace

namespace {

// Qt 6.4's Wayland client can deadlock while it is torn down, after the game has ended: its display
// waits for its event thread, which waits inside libwayland for a read that never comes. The windows
// are gone by then but the process would stay. Nothing is left to do once the game has ended, so a
// teardown that takes more than a few seconds is cut short, with the game's status.
void boundTheTeardown(int status)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    std::thread([status] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::_Exit(status);
    }).detach();
}

} // namespace

int run(int, char **, AppDescription description)
{
    leaveOutWhatIsNeverUsed(description);
    // The game takes no command line: the toolkit sees the program's name alone, so that none of
    // its own options (-platform, -reverse, -qwindowgeometry, ...) can change the game.
    QByteArray exeName = description.exeName.toLocal8Bit();
    int toolkitArgc = 1;
    char *toolkitArgv[] = {exeName.data(), nullptr};

    StartupMessages messages{.exeName = exeName};
    startup = &messages;
    const QtMessageHandler passOn = qInstallMessageHandler(holdStartupMessage);
    QApplication application(toolkitArgc, toolkitArgv);
    qInstallMessageHandler(passOn);
    startup = nullptr;
    for (const HeldMessage &message : messages.held)
        qt_message_output(message.type,
                          QMessageLogContext(message.file, message.line, message.function, message.category),
                          message.text);

    Program program(std::move(description));
    program.start();
    const int status = application.exec();
    boundTheTeardown(status);
    return status;
}

} // namespace forms
