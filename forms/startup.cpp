#include <forms/startup.h>

#include "screenreaders.h"
#include "windowsstart.h"

#include <forms/fontlist.h>
#include <forms/paintworker.h>

#include <QApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/eventfd.h>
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

// A message of the toolkit as UTF-8 in a buffer of its own, for the paths that must not allocate:
// under exhaustion, converting it the usual way would fail too. What does not fit is cut.
class FixedText
{
public:
    explicit FixedText(QStringView text)
    {
        std::size_t n = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const std::size_t width = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
            if (n + width >= sizeof bytes_ || u == '\n')
                break;
            if (width == 1)
                bytes_[n++] = char(u);
            else if (c.isSurrogate())
                bytes_[n++] = '?';
            else if (width == 2) {
                bytes_[n++] = char(0xc0 | (u >> 6));
                bytes_[n++] = char(0x80 | (u & 0x3f));
            } else {
                bytes_[n++] = char(0xe0 | (u >> 12));
                bytes_[n++] = char(0x80 | ((u >> 6) & 0x3f));
                bytes_[n++] = char(0x80 | (u & 0x3f));
            }
        }
        bytes_[n] = '\0';
    }
    const char *data() const { return bytes_; }

private:
    char bytes_[512];
};

// Qt reports a thread it could not create (its X11 event reader, its D-Bus connection, the paint
// worker: under a memory or thread limit) with a message, and goes on as if it ran, to wait for
// that thread's work forever. The game ends there and then instead, saying so.
bool threadNotStarted(const QString &text)
{
    return text.startsWith(QLatin1String("QThread::start:"));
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

// One start of the program: its name, what it leaves out of the toolkit, the messages held back
// until the toolkit has started, and the one line it ends with when it cannot start or go on.
class Start
{
public:
    explicit Start(const AppDescription &description);
    ~Start();
    Start(const Start &) = delete;
    Start &operator=(const Start &) = delete;

    // The toolkit sees the program's name alone, so that none of its own options (-platform,
    // -reverse, -qwindowgeometry, ...) can change the game.
    int &toolkitArgc() { return argc_; }
    char **toolkitArgv() { return argv_; }

    // Passes on what the toolkit said while it started, and watches what it says from now on.
    void toolkitStarted();
    // The screen is one the game can draw on, and its windows fit on it, or the start ends.
    void checkScreen() const;

private:
    // The handlers Qt and the standard library call take no context of their own: this is the one
    // way from them to the start.
    static Start *current_;

    [[noreturn]] static void endWithLine(std::initializer_list<const char *> parts) noexcept;
    void leaveOutWhatIsNeverUsed(const AppDescription &description) const;
    static void launchNoSessionBus();
    void refuseListeningPlatform() const;
    void checkScaleSettings() const;
    void checkLimits() const;
    void probeDisplay() const;

    static void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);
    static void watchMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);
    [[noreturn]] static void endOnUncaughtException();
    static bool paintingFailed(const QString &text);
    static bool outOfAddressSpace(std::size_t more);
    class RoomForWindows;
    std::unique_ptr<RoomForWindows> roomForWindows_;

    QByteArray exeName_;
    QSize largestWindow_; // in pixels at scale 1
    QByteArray title_;    // UTF-8: on Windows, the title of the box the line is shown in
    int argc_ = 1;
    char *argv_[2] = {nullptr, nullptr};
    std::vector<HeldMessage> held_{};
    QtMessageHandler passOn_ = nullptr;
};

Start *Start::current_ = nullptr;

Start::Start(const AppDescription &description)
    : exeName_(description.exeName.toLocal8Bit()), title_(description.title.toUtf8())
{
    argv_[0] = exeName_.data();
    for (const WindowType &type : description.windows)
        largestWindow_ = largestWindow_.expandedTo(pixelRect(type.definition.clientArea).size());
    current_ = this;
    std::set_terminate(endOnUncaughtException);
    refuseListeningPlatform();
    checkScaleSettings();
    checkLimits();
    leaveOutWhatIsNeverUsed(description);
    launchNoSessionBus();
    chooseFontEngine();
    std::set_terminate(endOnUncaughtException);
    passOn_ = qInstallMessageHandler(holdMessage);
    probeDisplay();
}

// Writes the line, allocating nothing (it may be written because memory ran out),
// and ends the process: the toolkit may be half started or half gone, so none of its destructors run.
void Start::endWithLine(std::initializer_list<const char *> parts) noexcept
{
    char line[2048];
    std::size_t n = 0;
    for (const char *part : parts)
        for (; *part && n + 1 < sizeof line; ++part)
            line[n++] = *part;
    line[n] = '\0';
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    showFailure(current_ ? current_->title_.constData() : "", line);
    std::_Exit(1);
}

void Start::holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Start &start = *current_;
    if (threadNotStarted(text))
        start.endWithLine({start.exeName_.constData(), ": cannot start: ", FixedText(text).data()});
    if (type != QtFatalMsg) {
        start.held_.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    if (!displayUnreachable(start.held_))
        start.endWithLine(
            {start.exeName_.constData(), ": cannot start: ", toolkitReason(start.held_, text).constData()});
    QByteArray line = "cannot open the display: no X11 display (DISPLAY " + describe("DISPLAY") +
                      ") or Wayland display (WAYLAND_DISPLAY " + describe("WAYLAND_DISPLAY") +
                      ") could be reached";
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        line += " with QT_QPA_PLATFORM " + describe("QT_QPA_PLATFORM");
    start.endWithLine({start.exeName_.constData(), ": ", line.constData()});
}

void Start::watchMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Start &start = *current_;
    if (threadNotStarted(text))
        start.endWithLine({start.exeName_.constData(), ": cannot go on: ", FixedText(text).data()});
    if (paintingFailed(text))
        start.endWithLine({start.exeName_.constData(), ": cannot go on: ",
                           outOfAddressSpace(0) ? "out of memory" : FixedText(text).data()});
    start.passOn_(type, context, text);
}

// A window whose buffer could not be allocated has nothing to paint on: Qt says so and goes on, with
// a warning for every painter call of every paint after it, while nothing is drawn.
bool Start::paintingFailed(const QString &text)
{
    return text.startsWith(QLatin1String("QWidget::paintEngine: Should no longer be called")) ||
           text.startsWith(QLatin1String("QPainter::begin: Paint device returned engine == 0")) ||
           text.startsWith(QLatin1String("QImage: out of memory"));
}

// Whether the address space in use, and this many bytes more, would pass its limit (which another
// process may have lowered since the start). Reads /proc without allocating.
bool Start::outOfAddressSpace(std::size_t more)
{
#ifdef Q_OS_LINUX
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0)
        return false;
    char text[64] = {};
    const ssize_t got = read(statm, text, sizeof text - 1);
    close(statm);
    if (got <= 0)
        return false;
    const unsigned long long pages = std::strtoull(text, nullptr, 10);
    return pages * std::size_t(sysconf(_SC_PAGESIZE)) + more > limit.rlim_cur;
#else
    static_cast<void>(more);
    return false;
#endif
}

// Making a window or a box under an address space already used up crashes inside the libraries
// beneath Qt, which do not check what they allocate (fontconfig choosing the box's font, the X
// platform copying the window's icon). Before a press or a key is handled (which may open a box),
// and before a new top-level window is polished (and so created), the game ends with its line when
// less room is left than such a step takes.
constexpr std::size_t kRoomForAStep = 1024 * 1024;

// A window's pixels reach the X server through memory shared with it: the server hands each new
// window's buffer (a box's, a popup's) over as a file descriptor, which Qt maps and closes at once.
// With none free, the hand-over never arrives and Qt waits for ever, so one is kept in hand, and
// given up whenever it is the last as a window is about to be drawn.
class Start::RoomForWindows : public QObject
{
public:
    RoomForWindows() { keepADescriptorFree(); }
    ~RoomForWindows() override { giveUpTheSpare(); }
    RoomForWindows(const RoomForWindows &) = delete;
    RoomForWindows &operator=(const RoomForWindows &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool step = type == QEvent::MouseButtonPress || type == QEvent::KeyPress ||
                          (type == QEvent::Polish && watched->isWidgetType() &&
                           static_cast<QWidget *>(watched)->isWindow());
        if (step && outOfAddressSpace(kRoomForAStep))
            endWithLine({current_ ? current_->exeName_.constData() : "", ": cannot go on: out of memory"});
        if (type == QEvent::UpdateRequest ||
            ((type == QEvent::Expose || type == QEvent::Resize) && watched->isWindowType()))
            keepADescriptorFree();
        return false;
    }

private:
    void keepADescriptorFree()
    {
#ifdef Q_OS_LINUX
        if (spare_ < 0)
            spare_ = eventfd(0, EFD_CLOEXEC);
        const int another = spare_ < 0 ? -1 : fcntl(spare_, F_DUPFD_CLOEXEC, 0);
        if (another >= 0)
            close(another);
        else
            giveUpTheSpare();
#endif
    }
    void giveUpTheSpare()
    {
#ifdef Q_OS_LINUX
        if (spare_ >= 0)
            close(spare_);
#endif
        spare_ = -1;
    }

    int spare_ = -1;
};

void Start::toolkitStarted()
{
    startPaintWorker();
    qInstallMessageHandler(watchMessage);
    roomForWindows_ = std::make_unique<RoomForWindows>();
    QCoreApplication::instance()->installEventFilter(roomForWindows_.get());
    std::vector<HeldMessage> held;
    held.swap(held_);
    for (const HeldMessage &message : held)
        qt_message_output(message.type,
                          QMessageLogContext(message.file, message.line, message.function, message.category),
                          message.text);
}

Start::~Start()
{
    qInstallMessageHandler(passOn_);
    current_ = nullptr;
}

// Memory that runs out is reported by Qt (and the standard library) with std::bad_alloc, which no
// code of the toolkit catches: the process would abort. It ends with one line and status 1 instead.
void Start::endOnUncaughtException()
{
    const char *why = "ended by an exception";
    try {
        if (const std::exception_ptr exception = std::current_exception())
            std::rethrow_exception(exception);
    } catch (const std::bad_alloc &) {
        why = "out of memory";
    } catch (const std::exception &exception) {
        why = exception.what();
    } catch (...) {
    }
    endWithLine({current_ ? current_->exeName_.constData() : "", ": cannot go on: ", why});
}

// A platform that would serve the game on the network (Qt's VNC server listens on every interface,
// with no password) is not one the game runs on: it says so instead. The list may name several,
// each with options after a colon.
void Start::refuseListeningPlatform() const
{
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    for (const QByteArray &entry : platforms.split(';'))
        if (entry.split(':').front().trimmed().toLower() == "vnc")
            endWithLine(
                {exeName_.constData(), ": cannot start: QT_QPA_PLATFORM ",
                 describe("QT_QPA_PLATFORM").constData(),
                 " names Qt's VNC platform, which would let anyone on the network see and play the game"});
}

// The scales the toolkit is told of in the environment are numbers greater than zero: Qt would take
// zero (no window shown), a negative scale (a black window far larger than any screen) or a
// number it cannot read, silently.
void Start::checkScaleSettings() const
{
    auto positive = [](const QByteArray &text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(value) && value > 0;
    };
    auto refuse = [this](const char *variable, const char *needed) {
        endWithLine({exeName_.constData(), ": cannot start: ", variable, " ", describe(variable).constData(),
                     " is not ", needed});
    };
    if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") && !positive(qgetenv("QT_SCALE_FACTOR")))
        refuse("QT_SCALE_FACTOR", "a number greater than zero");
    if (!qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
        for (const QByteArray &entry : qgetenv("QT_SCREEN_SCALE_FACTORS").split(';'))
            if (!entry.trimmed().isEmpty() && !positive(entry.mid(entry.indexOf('=') + 1)))
                refuse(
                    "QT_SCREEN_SCALE_FACTORS",
                    "a list of numbers greater than zero, each as SCREEN=NUMBER or NUMBER, separated by ';'");
    if (!qEnvironmentVariableIsEmpty("QT_FONT_DPI")) {
        bool ok = false;
        if (qgetenv("QT_FONT_DPI").trimmed().toInt(&ok) <= 0 || !ok)
            refuse("QT_FONT_DPI", "a whole number of dots per inch greater than zero");
    }
}

// Below these limits the toolkit does not fail with a reason but crashes or hangs in its start (its
// X event thread, fontconfig, the session bus, the first window's buffers): the game says so
// before it starts the toolkit. Measured on Debian 12 with a margin; the dynamic loader itself
// needs about 76 MiB of address space before the program runs at all.
constexpr unsigned long long kLeastAddressSpaceMiB = 116;
constexpr unsigned long long kLeastFileDescriptors = 20;

void Start::checkLimits() const
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kLeastAddressSpaceMiB * 1024 * 1024)
        endWithLine({exeName_.constData(), ": cannot start: its address space is limited to ",
                     QByteArray::number(qulonglong(limit.rlim_cur / 1024 / 1024)).constData(),
                     " MiB (ulimit -v), and it needs at least ",
                     QByteArray::number(qulonglong(kLeastAddressSpaceMiB)).constData(), " MiB"});
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kLeastFileDescriptors)
        endWithLine({exeName_.constData(), ": cannot start: it may open only ",
                     QByteArray::number(qulonglong(limit.rlim_cur)).constData(),
                     " files at once (ulimit -n), and it needs at least ",
                     QByteArray::number(qulonglong(kLeastFileDescriptors)).constData()});
#endif
}

// An X display that takes the connection and never answers would hold the toolkit in its first
// call for ever. Where the toolkit is to use X on a display reached by TCP, the game first connects
// itself, and gives up with
// the one line when no answer has come within a few seconds; a display that refuses the connection
// is left to the toolkit, which says so. (libxcb is the toolkit's own way to X: where it is missing,
// so is the xcb platform.)
constexpr unsigned kDisplayAnswerSeconds = 5;

void Start::probeDisplay() const
{
#ifdef Q_OS_UNIX
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').front().split(':').front().trimmed();
    const bool x11 = platform.isEmpty() ? qgetenv("XDG_SESSION_TYPE") != "wayland" : platform == "xcb";
    // Only a display on another host (or this one's loopback), reached by TCP: a local display's
    // socket belongs to a server of this machine, which may be started for its first client (a
    // compositor's XWayland), and the toolkit is left to be that client.
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray host = display.left(display.lastIndexOf(':'));
    if (!x11 || host.isEmpty() || host == "unix" || host.startsWith('/'))
        return;
    void *xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return;
    using Connect = void *(*)(const char *, int *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    if (connect && disconnect) {
        static QByteArray silent;
        silent = exeName_ + ": cannot open the display: DISPLAY " + describe("DISPLAY") +
                 " took the connection but did not answer within " +
                 QByteArray::number(kDisplayAnswerSeconds) + " seconds\n";
        struct sigaction onAlarm
        {
        };
        struct sigaction before
        {
        };
        onAlarm.sa_handler = [](int) {
            const ssize_t written = write(STDERR_FILENO, silent.constData(), std::size_t(silent.size()));
            static_cast<void>(written);
            _exit(1);
        };
        sigemptyset(&onAlarm.sa_mask);
        sigaction(SIGALRM, &onAlarm, &before);
        alarm(kDisplayAnswerSeconds);
        void *connection = connect(nullptr, nullptr);
        alarm(0);
        sigaction(SIGALRM, &before, nullptr);
        disconnect(connection);
    }
    dlclose(xcb);
#endif
}

// Qt paints into images of the screen's own pixel format, which it has only for 15 bits a pixel
// or more: on a screen of fewer (8-bit PseudoColor), every window would stay unpainted.
constexpr int kLeastDepth = 15;

void Start::checkScreen() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (screen->depth() < kLeastDepth)
        endWithLine({exeName_.constData(), ": cannot draw on this display: its screen has ",
                     QByteArray::number(screen->depth()).constData(), " bits a pixel, and at least ",
                     QByteArray::number(kLeastDepth).constData(), " are needed"});
    // A scale asked for in the environment that leaves no room on the screen for the game's largest
    // window (its pixels are the screen's, divided by the scale) would show it off the screen.
    QStringList settings;
    for (const char *variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
        if (!qEnvironmentVariableIsEmpty(variable))
            settings +=
                QString::fromLatin1(variable) + QLatin1Char(' ') + QString::fromLocal8Bit(describe(variable));
    const QSize room = screen->geometry().size();
    if (!settings.isEmpty() &&
        !(largestWindow_.width() <= room.width() && largestWindow_.height() <= room.height()))
        endWithLine({exeName_.constData(), ": cannot show its windows at this scale: with ",
                     settings.join(QLatin1String(", ")).toLocal8Bit().constData(),
                     " the screen has room for ", QByteArray::number(room.width()).constData(), "x",
                     QByteArray::number(room.height()).constData(),
                     " pixels of the game's, and its largest window needs ",
                     QByteArray::number(largestWindow_.width()).constData(), "x",
                     QByteArray::number(largestWindow_.height()).constData()});
}

// With no session bus to join, libdbus would launch one for the display (dbus-launch and a
// dbus-daemon, which outlive the game, and a file under ~/.dbus/) the moment Qt's accessibility
// bridge asks for it. The game keeps nothing, and starts nothing that stays: where no bus is named
// and the user has none at $XDG_RUNTIME_DIR/bus, the address named is one of no transport, whose
// connection fails at once. A screen reader needs the session bus, so with none the game is silent
// either way; with one, nothing changes.
void Start::launchNoSessionBus()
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
void Start::leaveOutWhatIsNeverUsed(const AppDescription &description) const
{
    const bool typing =
        std::any_of(description.windows.begin(), description.windows.end(), [](const WindowType &w) {
            return std::any_of(w.definition.elements.begin(), w.definition.elements.end(),
                               [](const ElementDef &e) { return e.kind == Kind::TextBox && !e.locked; });
        });
    if (!typing)
        qputenv("QT_IM_MODULE", "none");
    // Nor the machine's fonts, listed and registered one by one at the first text, when the program
    // draws in fonts of its own.
    if (!description.fonts.isEmpty())
        listOwnFontsAlone();
}

} // namespace

int run(AppDescription description)
{
    Start start(description);
    ScreenReaders::prepare();
    QApplication application(start.toolkitArgc(), start.toolkitArgv());
    start.toolkitStarted();
    start.checkScreen();
    const ScreenReaders readers;

    Program program(std::move(description));
    program.start();
    const int status = application.exec();
    boundTheTeardown(status);
    return status;
}

} // namespace forms
