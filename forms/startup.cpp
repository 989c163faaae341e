#include <forms/startup.h>

#include <forms/paintworker.h>

#include <QApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace forms {

namespace {

// Until the toolkit has started, its messages are held back. Should it fail, the player reads one
// line and the program ends with status 1: that no display could be reached, or else the toolkit's
// own reason (no platform plug-in could be loaded: out of memory, out of file descriptors, none
// installed; a thread it could not start). Once it has started, they are passed on as they came.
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

bool inCategory(const HeldMessage &message, const char *category)
{
    return message.category && qstrcmp(message.category, category) == 0;
}

// What the platform plug-ins said of a display they could not reach.
bool displayUnreachable(const std::vector<HeldMessage> &held)
{
    return std::any_of(held.begin(), held.end(), [](const HeldMessage &message) {
        return (inCategory(message, "qt.qpa.xcb") &&
                message.text.startsWith(QLatin1String("could not connect to display"))) ||
               message.text.startsWith(QLatin1String("Failed to create wl_display"));
    });
}

// The toolkit's own reason, in one line: why each platform plug-in it tried did not load (the
// loader's word on its file, when it gave one), then its verdict.
QByteArray toolkitReason(const std::vector<HeldMessage> &held, const QString &verdict)
{
    QStringList parts;
    for (const HeldMessage &plugin : held) {
        if (!inCategory(plugin, "qt.qpa.plugin"))
            continue;
        const QString name = plugin.text.section(QLatin1Char('"'), 1, 1);
        for (const HeldMessage &loader : held)
            if (inCategory(loader, "qt.core.plugin.loader") && !name.isEmpty() &&
                loader.text.contains(QLatin1String("/libq") + name + QLatin1String(".so:")))
                parts += loader.text;
        parts += plugin.text;
    }
    for (QString &part : parts)
        if (part.endsWith(QLatin1Char('.')))
            part.chop(1);
    parts += verdict.section(QLatin1Char('\n'), 0, 0);
    return parts.join(QLatin1String("; ")).toLocal8Bit();
}

[[noreturn]] void endWithLine(const QByteArray &line)
{
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    // The toolkit is half started: leave at once, without running its destructors.
    std::_Exit(1);
}

// Memory that runs out is reported by Qt (and the standard library) with std::bad_alloc, which no
// code of the toolkit catches: the process would abort. It ends with one line and status 1 instead.
QByteArray programName;

[[noreturn]] void endOnUncaughtException()
{
    QByteArray why = "ended by an exception";
    try {
        if (const std::exception_ptr exception = std::current_exception())
            std::rethrow_exception(exception);
    } catch (const std::bad_alloc &) {
        why = "out of memory";
    } catch (const std::exception &exception) {
        why = exception.what();
    } catch (...) {
    }
    endWithLine(programName + ": cannot go on: " + why);
}

// Qt reports a thread it could not create (its X11 event reader, its D-Bus connection, the paint
// worker: under a memory or thread limit) with a message, and goes on as if it ran, to wait for
// that thread's work forever. The game ends there and then instead, saying so.
bool threadNotStarted(const QString &text)
{
    return text.startsWith(QLatin1String("QThread::start:"));
}

QtMessageHandler passOn = nullptr;

void watchThreadStarts(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (threadNotStarted(text))
        endWithLine(programName + ": cannot go on: " + text.toLocal8Bit());
    passOn(type, context, text);
}

void holdStartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (threadNotStarted(text))
        endWithLine(startup->exeName + ": cannot start: " + text.toLocal8Bit());
    if (type != QtFatalMsg) {
        startup->held.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    if (!displayUnreachable(startup->held))
        endWithLine(startup->exeName + ": cannot start: " + toolkitReason(startup->held, text));
    QByteArray line = startup->exeName + ": cannot open the display: no X11 display (DISPLAY " +
                      describe("DISPLAY") + ") or Wayland display (WAYLAND_DISPLAY " +
                      describe("WAYLAND_DISPLAY") + ") could be reached";
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        line += " with QT_QPA_PLATFORM " + describe("QT_QPA_PLATFORM");
    endWithLine(line);
}

// Qt paints into images of the screen's own pixel format, which it has only for 15 bits a pixel
// or more: on a screen of fewer (8-bit PseudoColor), every window would stay unpainted.
constexpr int kLeastDepth = 15;

void failOnScreenTooShallow(const QByteArray &exeName)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && screen->depth() < kLeastDepth)
        endWithLine(exeName + ": cannot draw on this display: its screen has " +
                    QByteArray::number(screen->depth()) + " bits a pixel, and at least " +
                    QByteArray::number(kLeastDepth) + " are needed");
}

// With no session bus to join, libdbus would launch one for the display (dbus-launch and a
// dbus-daemon, which outlive the game, and a file under ~/.dbus/) the moment Qt's accessibility
// bridge asks for it. The game keeps nothing, and starts nothing that stays: where no bus is named
// and the user has none at $XDG_RUNTIME_DIR/bus, the address named is one of no transport, whose
// connection fails at once. A screen reader needs the session bus, so with none the game is silent
// either way; with one, nothing changes.
void launchNoSessionBus()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus;
    if (!runtime.isEmpty() && stat((runtime + "/bus").constData(), &bus) == 0 && S_ISSOCK(bus.st_mode) &&
        bus.st_uid == getuid())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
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

    launchNoSessionBus();
    programName = exeName;
    std::set_terminate(endOnUncaughtException);
    StartupMessages messages{.exeName = exeName};
    startup = &messages;
    passOn = qInstallMessageHandler(holdStartupMessage);
    QApplication application(toolkitArgc, toolkitArgv);
    startPaintWorker();
    qInstallMessageHandler(watchThreadStarts);
    failOnScreenTooShallow(exeName);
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
