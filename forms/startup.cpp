#include <forms/startup.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace forms {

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
