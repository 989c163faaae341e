// benchdrive: starts one program on the current X display, plays it with real X input events (XTest)
// and times what the X server shows, watching every top-level window with the DAMAGE extension.
//
//   benchdrive --play win|close [--idle SECONDS] [--log FILE] [--smaps FILE] [--capture DIR]
//              [--trace] -- PROGRAM [ARGS...]
//   benchdrive --stop-after startup|handover|popup [--log FILE] [--trace] -- PROGRAM [ARGS...]
//
// The same steps, with the same method, serve the game and the bare reference, at the places the
// tests hold the game to (tests/support/places.h):
//   start-up     process start (just before fork) to the window of the intro's size mapped and wholly
//                painted;
//   hand-over    the press and release on the middle of the intro's button to the window of the
//                scene's size mapped and wholly painted;
//   popup        a left press on the middle of the bucket's place in the second window, to a popup
//                (an override-redirect window) mapped and wholly painted;
//   idle         CPU time of the process over SECONDS with the second window shown and the pointer
//                off every window, the wake-ups of each of its threads (schedstat run counts), and
//                the pixels drawn into the second window in that time, grouped into bursts (a fire
//                turn each, for the game);
//   memory       peak resident set size just before the end: for "win", the game played to its
//                "You win." box; for "close", the second window closed as a window manager would. With
//                --smaps, /proc/PID/smaps is copied to FILE at that moment.
// "Wholly painted" means that the damage reported since the window was mapped covers all its pixels.
// Qt's windows have no background of their own (background None), and mapping such a window draws
// nothing, so that is the program's first complete flush of the window. The driver makes a window's
// damage object as soon as it hears of the window's creation. Should the program have mapped the
// window before that request arrived, the server reports the window's visible area as damaged right
// when it makes the object: that report, recognised by its request serial, is no drawing and is left
// out. Results go to standard output as one line of key=value pairs.
//
// With --capture, the pixels of the first window, the second window and the popup, each as it stood
// once wholly painted, are written to DIR/first.raw, second.raw and popup.raw ("QUIBRAW W H", a line
// feed, then W x H pixels of 32 bits, rows top to bottom): the pictures bench/xlib shows.
//
// With --stop-after the driver ends the program with SIGTERM once that step is on screen and the
// program has gone quiet: run under a profiler that reports when its program ends (callgrind), it
// gives the work of the steps so far.
#include <support/places.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Places in the windows, in pixels, as the tests hold the game to them (tests/support/places.h); the
// same for the game and the reference.
namespace places = model::places;
constexpr int kFirstW = places::kIntroClientArea.width, kFirstH = places::kIntroClientArea.height;
constexpr int kSecondW = places::kSceneClientArea.width, kSecondH = places::kSceneClientArea.height;
using Box = places::Rect;
constexpr Box kButton = places::kBeginButton;
constexpr Box kBucket = places::kBucket;
constexpr Box kFire = places::kFire2;    // where both frames of the fire overlap
constexpr Box kOut = places::kWashedOut; // the washed-out campfire
constexpr int kOffX = 1000, kOffY = 740; // a point of the screen outside every window

[[noreturn]] void fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::fprintf(stderr, "benchdrive: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    std::exit(1);
}

// With --trace, every map, damage and step goes to standard error with its CLOCK_MONOTONIC time in ms,
// to be set beside timings that a program prints of itself.
bool trace = false;

void note(double at, const char *format, ...)
{
    if (!trace)
        return;
    va_list args;
    va_start(args, format);
    std::fprintf(stderr, "trace %.3f ", at);
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct DamageRect
{
    double at;
    int x, y, w, h;
};

struct TopLevel
{
    Window id = 0;
    int x = 0, y = 0, w = 0, h = 0;
    bool overrideRedirect = false;
    bool mapped = false;
    double createdAt = -1;
    unsigned long damageSerial = 0; // the request that made the damage object
    bool mappedFirst = false;       // mapped before the damage object existed
    double mappedAt = -1;
    double paintedAt = -1; // when the damage since the map first covered every pixel
    std::vector<uint8_t> cover;
    long covered = 0;
    bool logging = false;
    std::vector<DamageRect> log;

    void resetCover()
    {
        cover.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
        covered = 0;
        paintedAt = -1;
    }
};

class Driver
{
public:
    explicit Driver(Display *display);

    void spawn(char **argv, const char *logFile);
    pid_t pid() const { return pid_; }
    double spawnedAt() const { return spawnedAt_; }

    // Handles X events until the condition holds; fails after the timeout, naming what it waited for.
    void waitFor(const std::function<bool()> &done, double timeoutMs, const char *what);
    // Handles X events until no window got damage for quietMs, or for at most capMs.
    void settle(double quietMs = 200, double capMs = 3000);
    // Handles X events for this long.
    void pump(double ms);

    // The mapped, wholly painted top-level of this size that was mapped after a time, if any.
    TopLevel *painted(int w, int h, double after) const;
    // The mapped, wholly painted override-redirect window (a popup) mapped after a time, if any.
    TopLevel *paintedPopup(double after) const;
    // A mapped, wholly painted window with a frame that the program mapped after a time, if any.
    TopLevel *paintedBox(double after) const;
    bool isMapped(Window id) const;
    std::string title(Window id);

    void moveTo(int x, int y);
    void button(bool press);
    void key(KeySym sym);
    void focus(Window id);
    void askToClose(Window id);

    bool exited() const { return exited_; }
    const rusage &usage() const { return usage_; }
    int status() const { return status_; }
    bool reap(bool block);

private:
    void handle(XEvent &event);
    TopLevel *find(Window id);
    void damaged(TopLevel &window, const XDamageNotifyEvent &damage);

    Display *display_;
    Window root_;
    int damageEvent_ = 0;
    std::map<Window, TopLevel> windows_;
    double lastDamage_ = 0;
    pid_t pid_ = -1;
    double spawnedAt_ = 0;
    bool exited_ = false;
    int status_ = 0;
    rusage usage_{};
};

// Windows may go away between an event and a request about them: such errors are expected.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

Driver::Driver(Display *display) : display_(display), root_(DefaultRootWindow(display))
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        fail("the X server has no XTEST extension");
    if (!XDamageQueryExtension(display_, &damageEvent_, &error))
        fail("the X server has no DAMAGE extension");
    XDamageQueryVersion(display_, &major, &minor);
    XSetErrorHandler(ignoreErrors);
    // Without a window manager every top-level window is a child of the root window.
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
}

void Driver::spawn(char **argv, const char *logFile)
{
    spawnedAt_ = now();
    note(spawnedAt_, "spawn %s", argv[0]);
    pid_ = fork();
    if (pid_ < 0)
        fail("fork: %s", std::strerror(errno));
    if (pid_ == 0) {
        if (logFile) {
            const int fd = open(logFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
                close(fd);
            }
        }
        close(ConnectionNumber(display_));
        execv(argv[0], argv);
        std::fprintf(stderr, "benchdrive: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
}

TopLevel *Driver::find(Window id)
{
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

void Driver::damaged(TopLevel &window, const XDamageNotifyEvent &damage)
{
    const XRectangle &area = damage.area;
    const double at = now();
    if (damage.serial == window.damageSerial) {
        window.mappedFirst = true;
        note(at, "damage 0x%lx %dx%d+%d+%d reported on creation, left out", window.id, area.width,
             area.height, area.x, area.y);
        return;
    }
    lastDamage_ = at;
    note(at, "damage 0x%lx %dx%d+%d+%d", window.id, area.width, area.height, area.x, area.y);
    if (window.logging)
        window.log.push_back({at, area.x, area.y, area.width, area.height});
    if (!window.mapped || window.paintedAt >= 0)
        return;
    const int x0 = std::max(0, int(area.x)), y0 = std::max(0, int(area.y));
    const int x1 = std::min(window.w, area.x + area.width), y1 = std::min(window.h, area.y + area.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t &pixel = window.cover[size_t(y) * size_t(window.w) + size_t(x)];
            if (!pixel) {
                pixel = 1;
                ++window.covered;
            }
        }
    if (window.covered == long(window.w) * window.h) {
        window.paintedAt = at;
        note(at, "painted 0x%lx %dx%d", window.id, window.w, window.h);
    }
}

void Driver::handle(XEvent &event)
{
    if (event.type == damageEvent_ + XDamageNotify) {
        const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
        if (TopLevel *window = find(damage.drawable))
            damaged(*window, damage);
        return;
    }
    switch (event.type) {
    case CreateNotify: {
        const XCreateWindowEvent &e = event.xcreatewindow;
        if (e.parent != root_)
            return;
        TopLevel &window = windows_[e.window];
        window.id = e.window;
        window.x = e.x;
        window.y = e.y;
        window.w = e.width;
        window.h = e.height;
        window.overrideRedirect = e.override_redirect;
        window.createdAt = now();
        window.damageSerial = NextRequest(display_);
        // Raw rectangles: every drawing request is reported as it comes, nothing is merged. Sent at
        // once, to be in place before the program maps the window.
        XDamageCreate(display_, e.window, XDamageReportRawRectangles);
        XSelectInput(display_, e.window, StructureNotifyMask);
        XFlush(display_);
        break;
    }
    case ConfigureNotify:
        if (TopLevel *window = find(event.xconfigure.window)) {
            const bool resized = window->w != event.xconfigure.width || window->h != event.xconfigure.height;
            window->x = event.xconfigure.x;
            window->y = event.xconfigure.y;
            window->w = event.xconfigure.width;
            window->h = event.xconfigure.height;
            window->overrideRedirect = event.xconfigure.override_redirect;
            if (resized && window->mapped)
                window->resetCover();
        }
        break;
    case MapNotify:
        if (TopLevel *window = find(event.xmap.window)) {
            if (!window->mapped) {
                window->mapped = true;
                window->mappedAt = now();
                note(window->mappedAt, "map 0x%lx %dx%d+%d+%d%s", window->id, window->w, window->h, window->x,
                     window->y, window->overrideRedirect ? " override-redirect" : "");
                window->resetCover();
            }
        }
        break;
    case UnmapNotify:
        if (TopLevel *window = find(event.xunmap.window))
            window->mapped = false;
        break;
    case DestroyNotify:
        // The server frees the window's damage object with it.
        windows_.erase(event.xdestroywindow.window);
        break;
    default:
        break;
    }
}

bool Driver::reap(bool block)
{
    if (exited_)
        return true;
    int status = 0;
    const pid_t got = wait4(pid_, &status, block ? 0 : WNOHANG, &usage_);
    if (got == pid_) {
        exited_ = true;
        status_ = status;
    }
    return exited_;
}

void Driver::pump(double ms)
{
    const double until = now() + ms;
    waitFor([until] { return now() >= until; }, ms + 1000, "time to pass");
}

void Driver::waitFor(const std::function<bool()> &done, double timeoutMs, const char *what)
{
    const double deadline = now() + timeoutMs;
    const int fd = ConnectionNumber(display_);
    for (;;) {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        if (done())
            return;
        const double left = deadline - now();
        if (left <= 0)
            fail("timed out waiting for %s", what);
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, std::clamp(int(left) + 1, 1, 20));
    }
}

void Driver::settle(double quietMs, double capMs)
{
    const double cap = now() + capMs;
    lastDamage_ = now();
    waitFor([&] { return now() - lastDamage_ >= quietMs || now() >= cap; }, capMs + 1000,
            "the screen to settle");
}

TopLevel *Driver::painted(int w, int h, double after) const
{
    for (const auto &[id, window] : windows_)
        if (window.mapped && window.paintedAt >= 0 && window.w == w && window.h == h &&
            window.mappedAt >= after)
            return const_cast<TopLevel *>(&window);
    return nullptr;
}

TopLevel *Driver::paintedPopup(double after) const
{
    for (const auto &[id, window] : windows_)
        if (window.mapped && window.paintedAt >= 0 && window.overrideRedirect && window.mappedAt >= after)
            return const_cast<TopLevel *>(&window);
    return nullptr;
}

TopLevel *Driver::paintedBox(double after) const
{
    for (const auto &[id, window] : windows_)
        if (window.mapped && window.paintedAt >= 0 && !window.overrideRedirect && window.mappedAt >= after &&
            !(window.w == kSecondW && window.h == kSecondH))
            return const_cast<TopLevel *>(&window);
    return nullptr;
}

bool Driver::isMapped(Window id) const
{
    auto it = windows_.find(id);
    return it != windows_.end() && it->second.mapped;
}

std::string Driver::title(Window id)
{
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, id, name, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 8)
            text.assign(reinterpret_cast<const char *>(data), count);
        XFree(data);
    }
    return text;
}

void Driver::moveTo(int x, int y)
{
    note(now(), "move %d,%d", x, y);
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

void Driver::button(bool press)
{
    note(now(), "button %s", press ? "press" : "release");
    XTestFakeButtonEvent(display_, 1, press, CurrentTime);
    XSync(display_, False);
}

void Driver::key(KeySym sym)
{
    note(now(), "key %s", XKeysymToString(sym));
    const KeyCode code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

void Driver::focus(Window id)
{
    // No window manager gives the focus here, so the driver does.
    XSetInputFocus(display_, id, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void Driver::askToClose(Window id)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, id, False, NoEventMask, &event);
    XSync(display_, False);
}

// CPU time of every thread of the process, in nanoseconds, as the scheduler counts it.
uint64_t threadsCpuNs(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    uint64_t total = 0;
    if (DIR *tasks = opendir(dir.c_str())) {
        while (dirent *entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string path = dir + "/" + entry->d_name + "/schedstat";
            if (FILE *file = std::fopen(path.c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(file, "%llu", &ns) == 1)
                    total += ns;
                std::fclose(file);
            }
        }
        closedir(tasks);
    }
    return total;
}

// How often each thread of the process has been put on a processor (the run count, the third field of
// its schedstat), by thread id, with the thread's name: each is one wake-up of that thread.
struct ThreadRuns
{
    std::string name;
    unsigned long long runs = 0;
    unsigned long long ns = 0; // CPU time
};

std::map<int, ThreadRuns> threadRuns(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::map<int, ThreadRuns> result;
    if (DIR *tasks = opendir(dir.c_str())) {
        while (dirent *entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = dir + "/" + entry->d_name;
            ThreadRuns thread;
            if (FILE *file = std::fopen((task + "/schedstat").c_str(), "r")) {
                unsigned long long waited = 0;
                if (std::fscanf(file, "%llu %llu %llu", &thread.ns, &waited, &thread.runs) != 3)
                    thread.runs = thread.ns = 0;
                std::fclose(file);
            }
            if (FILE *file = std::fopen((task + "/comm").c_str(), "r")) {
                char name[64] = {};
                if (std::fgets(name, sizeof name, file))
                    thread.name = name;
                std::fclose(file);
            }
            thread.name.erase(std::remove(thread.name.begin(), thread.name.end(), '\n'), thread.name.end());
            std::replace(thread.name.begin(), thread.name.end(), ' ', '_');
            result[std::atoi(entry->d_name)] = thread;
        }
        closedir(tasks);
    }
    return result;
}

// The wake-ups of every thread between two counts, as "name:count,..." (the first thread is the main
// one), and their sum. A thread that started in between counts from zero.
std::string wakeups(const std::map<int, ThreadRuns> &before, const std::map<int, ThreadRuns> &after,
                    unsigned long long &total)
{
    std::string text;
    total = 0;
    for (const auto &[tid, thread] : after) {
        auto it = before.find(tid);
        const unsigned long long runs = thread.runs - (it == before.end() ? 0 : it->second.runs);
        total += runs;
        text += (text.empty() ? "" : ",") + (thread.name.empty() ? std::to_string(tid) : thread.name) + ":" +
                std::to_string(runs);
    }
    return text.empty() ? "none" : text;
}

// The CPU time of every thread between two counts, in milliseconds, and its wake-ups, as
// "name:ms/wake-ups,...".
std::string cpuByThread(const std::map<int, ThreadRuns> &before, const std::map<int, ThreadRuns> &after)
{
    std::string text;
    for (const auto &[tid, thread] : after) {
        auto it = before.find(tid);
        const bool old = it != before.end();
        char part[160];
        std::snprintf(part, sizeof part, "%s%s:%.3f/%llu", text.empty() ? "" : ",",
                      thread.name.empty() ? std::to_string(tid).c_str() : thread.name.c_str(),
                      double(thread.ns - (old ? it->second.ns : 0)) / 1e6,
                      thread.runs - (old ? it->second.runs : 0));
        text += part;
    }
    return text.empty() ? "none" : text;
}

// utime + stime of the process from /proc/PID/stat, in clock ticks.
long statTicks(pid_t pid, bool faults = false)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return -1;
    char line[4096] = {};
    const size_t read = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[read] = 0;
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const char *p = std::strrchr(line, ')');
    if (!p)
        return -1;
    unsigned long minflt = 0, majflt = 0, utime = 0, stime = 0;
    // Fields 3 to 9 are skipped; 10 and 12 are the minor and major page faults, 14 and 15 utime and
    // stime.
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %lu %*u %lu %*u %lu %lu", &minflt, &majflt, &utime,
                    &stime) != 4)
        return -1;
    return faults ? long(minflt + majflt) : long(utime + stime);
}

// A field of /proc/PID/status in kB, such as VmHWM.
long statusKb(pid_t pid, const char *field)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::strtol(line + length + 1, nullptr, 10);
    std::fclose(file);
    return value;
}

// A copy of /proc/PID/smaps, for seeing where the memory is.
void copySmaps(pid_t pid, const char *to)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/smaps";
    FILE *in = std::fopen(path.c_str(), "r");
    FILE *out = std::fopen(to, "w");
    if (in && out) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            std::fwrite(buffer, 1, n, out);
    }
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}

// Bursts of damage: drawing that follows the previous by less than the gap belongs to the same turn.
struct Turn
{
    long pixels = 0; // distinct pixels drawn
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<Turn> turns(const TopLevel &window, double gapMs)
{
    std::vector<Turn> result;
    std::vector<uint8_t> seen(size_t(window.w) * size_t(window.h));
    double last = -1e9;
    for (const DamageRect &r : window.log) {
        if (r.at - last > gapMs) {
            result.push_back({0, window.w, window.h, 0, 0});
            std::fill(seen.begin(), seen.end(), 0);
        }
        last = r.at;
        Turn &turn = result.back();
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(window.w, r.x + r.w), y1 = std::min(window.h, r.y + r.h);
        if (x0 >= x1 || y0 >= y1)
            continue;
        turn.x0 = std::min(turn.x0, x0);
        turn.y0 = std::min(turn.y0, y0);
        turn.x1 = std::max(turn.x1, x1);
        turn.y1 = std::max(turn.y1, y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t &pixel = seen[size_t(y) * size_t(window.w) + size_t(x)];
                if (!pixel) {
                    pixel = 1;
                    ++turn.pixels;
                }
            }
    }
    return result;
}

// A window mapped before its damage object existed may have been drawn before too, unseen.
void checkTimed(const TopLevel &window, const char *what)
{
    if (window.mappedFirst)
        std::fprintf(stderr,
                     "benchdrive: warning: the %s was mapped before the driver watched it (%.2f ms after its "
                     "creation); had it been drawn already, its time is that of a later drawing\n",
                     what, window.mappedAt - window.createdAt);
}

// The window's pixels as the server holds them, for --capture.
void capture(Display *display, const TopLevel &window, const char *folder, const char *name)
{
    if (!folder)
        return;
    XImage *image =
        XGetImage(display, window.id, 0, 0, unsigned(window.w), unsigned(window.h), AllPlanes, ZPixmap);
    if (!image || image->bits_per_pixel != 32)
        fail("cannot read the pixels of the %s", name);
    const std::string path = std::string(folder) + "/" + name + ".raw";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        fail("cannot write %s", path.c_str());
    std::fprintf(file, "QUIBRAW %d %d\n", window.w, window.h);
    for (int y = 0; y < window.h; ++y)
        std::fwrite(image->data + long(y) * image->bytes_per_line, 4, size_t(window.w), file);
    std::fclose(file);
    XDestroyImage(image);
}

void usage()
{
    std::fprintf(
        stderr,
        "usage: benchdrive --play win|close [--idle SECONDS] [--log FILE] [--smaps FILE] [--capture DIR] "
        "[--trace] -- PROGRAM [ARGS...]\n"
        "       benchdrive --stop-after startup|handover|popup [--log FILE] [--trace] -- PROGRAM "
        "[ARGS...]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    std::string play;
    std::string stopAfter;
    double idleSeconds = 30;
    const char *logFile = nullptr;
    const char *smapsFile = nullptr;
    const char *captureDir = nullptr;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--play" && i + 1 < argc)
            play = argv[++i];
        else if (arg == "--idle" && i + 1 < argc)
            idleSeconds = std::atof(argv[++i]);
        else if (arg == "--log" && i + 1 < argc)
            logFile = argv[++i];
        else if (arg == "--smaps" && i + 1 < argc)
            smapsFile = argv[++i];
        else if (arg == "--capture" && i + 1 < argc)
            captureDir = argv[++i];
        else if (arg == "--trace")
            trace = true;
        else if (arg == "--stop-after" && i + 1 < argc)
            stopAfter = argv[++i];
        else if (arg == "--") {
            ++i;
            break;
        } else
            usage();
    }
    if (!stopAfter.empty() && play.empty())
        play = "close";
    if ((play != "win" && play != "close") ||
        (!stopAfter.empty() && stopAfter != "startup" && stopAfter != "handover" && stopAfter != "popup") ||
        i >= argc)
        usage();

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    Driver driver(display);
    // Start well away from every window, so that no pointer enters one by chance.
    driver.moveTo(kOffX, kOffY);

    // Start-up.
    driver.spawn(argv + i, logFile);
    const pid_t pid = driver.pid();
    auto alive = [&driver] {
        if (driver.reap(false))
            fail("the program ended early (status %d)", driver.status());
    };
    // Ends the program here if asked to; a profiler around it may take long to write its report.
    auto stopIf = [&](const char *step) {
        if (stopAfter != step)
            return;
        driver.settle(300, 10000);
        kill(pid, SIGTERM);
        driver.waitFor([&] { return driver.reap(false); }, 120000, "the program to end");
        std::printf("stopped=%s\n", step);
        std::exit(0);
    };
    TopLevel *first = nullptr;
    driver.waitFor(
        [&] {
            alive();
            return (first = driver.painted(kFirstW, kFirstH, 0)) != nullptr;
        },
        20000, "the first window");
    const double startup = first->paintedAt - driver.spawnedAt();
    // The CPU time the program used for it, all threads: less swayed than the wall time by other load.
    const double startupCpu = double(threadsCpuNs(pid)) / 1e6;
    checkTimed(*first, "first window");
    capture(display, *first, captureDir, "first");
    const Window firstId = first->id;
    const int firstX = first->x, firstY = first->y;
    stopIf("startup");
    driver.settle();

    // Hand-over. The pointer is brought over the button first, and its hover drawing left to end.
    driver.moveTo(firstX + kButton.centreX(), firstY + kButton.centreY());
    driver.settle();
    double cpu0 = double(threadsCpuNs(pid)) / 1e6;
    const auto handoverThreads0 = threadRuns(pid);
    const long faults0 = statTicks(pid, true);
    double t0 = now();
    driver.button(true);
    driver.button(false);
    TopLevel *second = nullptr;
    driver.waitFor(
        [&] {
            alive();
            return (second = driver.painted(kSecondW, kSecondH, t0)) != nullptr;
        },
        20000, "the second window");
    const double handover = second->paintedAt - t0;
    const double handoverCpu = double(threadsCpuNs(pid)) / 1e6 - cpu0;
    const std::string handoverByThread = cpuByThread(handoverThreads0, threadRuns(pid));
    const long handoverFaults = statTicks(pid, true) - faults0;
    checkTimed(*second, "second window");
    capture(display, *second, captureDir, "second");
    const Window secondId = second->id;
    const int secondX = second->x, secondY = second->y;
    const bool firstHidden = !driver.isMapped(firstId);
    stopIf("handover");
    driver.settle();

    // Press to popup: the press alone opens it; the release that follows is the popup's and chooses nothing.
    driver.moveTo(secondX + kBucket.centreX(), secondY + kBucket.centreY());
    driver.settle();
    cpu0 = double(threadsCpuNs(pid)) / 1e6;
    t0 = now();
    driver.button(true);
    TopLevel *popup = nullptr;
    driver.waitFor(
        [&] {
            alive();
            return (popup = driver.paintedPopup(t0)) != nullptr;
        },
        20000, "the popup");
    const double popupMs = popup->paintedAt - t0;
    const double popupCpu = double(threadsCpuNs(pid)) / 1e6 - cpu0;
    checkTimed(*popup, "popup");
    capture(display, *popup, captureDir, "popup");
    const Window popupId = popup->id;
    stopIf("popup");
    driver.button(false);
    driver.settle(100, 1000);
    driver.key(XK_Escape);
    driver.waitFor(
        [&] {
            alive();
            return !driver.isMapped(popupId);
        },
        10000, "the popup to close");

    // Idle, with the pointer off every window so that no pointer drawing counts.
    driver.moveTo(kOffX, kOffY);
    driver.settle(300, 2000);
    const auto idleCpu0 = threadsCpuNs(pid);
    const auto idleRuns0 = threadRuns(pid);
    const long ticks0 = statTicks(pid);
    const double idle0 = now();
    if (TopLevel *window = driver.painted(kSecondW, kSecondH, 0); window && window->id == secondId)
        window->logging = true;
    else
        fail("the second window is gone");
    driver.pump(idleSeconds * 1000);
    const double idleMs = now() - idle0;
    const auto idleCpu1 = threadsCpuNs(pid);
    unsigned long long idleWakeups = 0;
    const std::string idleWakeupsByThread = wakeups(idleRuns0, threadRuns(pid), idleWakeups);
    const long ticks1 = statTicks(pid);
    std::vector<Turn> fireTurns;
    if (TopLevel *window = driver.painted(kSecondW, kSecondH, 0); window && window->id == secondId) {
        fireTurns = turns(*window, 500);
        window->logging = false;
    }

    // To the end, then the peak memory as it stands just before it.
    long hwmKb = -1;
    std::vector<std::string> titles;
    if (play == "win") {
        auto openAndChoose = [&](const Box &where, int item) {
            driver.moveTo(secondX + where.centreX(), secondY + where.centreY());
            driver.settle(100, 1000);
            const double at = now();
            driver.button(true);
            driver.button(false);
            TopLevel *menu = nullptr;
            driver.waitFor(
                [&] {
                    alive();
                    return (menu = driver.paintedPopup(at)) != nullptr;
                },
                20000, "a popup");
            const Window id = menu->id;
            driver.settle(50, 1000);
            for (int n = 0; n < item; ++n)
                driver.key(XK_Down);
            driver.key(XK_Return);
            driver.waitFor(
                [&] {
                    alive();
                    return !driver.isMapped(id);
                },
                10000, "a popup to close");
        };
        double since = now();
        auto answerBox = [&](bool last) {
            TopLevel *box = nullptr;
            driver.waitFor(
                [&] {
                    alive();
                    return (box = driver.paintedBox(since)) != nullptr;
                },
                20000, "a message box");
            const Window id = box->id;
            titles.push_back(driver.title(id));
            driver.settle(50, 1000);
            if (last) {
                hwmKb = statusKb(pid, "VmHWM");
                if (smapsFile)
                    copySmaps(pid, smapsFile);
            }
            driver.focus(id);
            since = now();
            driver.key(XK_Return);
            if (!last)
                driver.waitFor(
                    [&] {
                        alive();
                        return !driver.isMapped(id);
                    },
                    10000, "a message box to close");
        };
        openAndChoose(kBucket, 2); // Pick up
        answerBox(false);
        answerBox(false);
        openAndChoose(kFire, 3); // Use water
        driver.settle(100, 1000);
        since = now();
        openAndChoose(kOut, 2); // Pick up
        answerBox(false);
        answerBox(true); // You win.
    } else {
        hwmKb = statusKb(pid, "VmHWM");
        if (smapsFile)
            copySmaps(pid, smapsFile);
        driver.askToClose(secondId);
    }
    driver.waitFor([&] { return driver.reap(false); }, 20000, "the program to end");

    const int status = driver.status();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("the program ended with status %d", status);

    long maxPixels = 0, fullWindow = 0;
    std::vector<long> pixels;
    int bx0 = kSecondW, by0 = kSecondH, bx1 = 0, by1 = 0;
    for (const Turn &turn : fireTurns) {
        pixels.push_back(turn.pixels);
        maxPixels = std::max(maxPixels, turn.pixels);
        if (turn.pixels >= long(kSecondW) * kSecondH)
            ++fullWindow;
        bx0 = std::min(bx0, turn.x0);
        by0 = std::min(by0, turn.y0);
        bx1 = std::max(bx1, turn.x1);
        by1 = std::max(by1, turn.y1);
    }
    std::sort(pixels.begin(), pixels.end());
    const long medianPixels = pixels.empty() ? 0 : pixels[pixels.size() / 2];
    std::string box = "none";
    if (!fireTurns.empty())
        box = std::to_string(bx1 - bx0) + "x" + std::to_string(by1 - by0) + "+" + std::to_string(bx0) + "+" +
              std::to_string(by0);
    std::string joined;
    for (const std::string &t : titles)
        joined += (joined.empty() ? "" : "|") + t;
    for (char &c : joined)
        if (c == ' ')
            c = '_';

    std::printf("startup_ms=%.2f handover_ms=%.2f popup_ms=%.2f startup_cpu_ms=%.2f handover_cpu_ms=%.2f "
                "popup_cpu_ms=%.2f handover_cpu_by_thread=%s handover_faults=%ld idle_s=%.2f "
                "idle_cpu_ms=%.3f idle_ticks=%ld "
                "idle_wakeups=%llu "
                "idle_wakeups_by_thread=%s "
                "turns=%zu turn_px_max=%ld turn_px_median=%ld turn_box=%s full_window_turns=%ld "
                "vmhwm_kb=%ld maxrss_kb=%ld first_hidden=%d boxes=%s\n",
                startup, handover, popupMs, startupCpu, handoverCpu, popupCpu, handoverByThread.c_str(),
                handoverFaults, idleMs / 1000, double(idleCpu1 - idleCpu0) / 1e6, ticks1 - ticks0,
                idleWakeups, idleWakeupsByThread.c_str(), fireTurns.size(), maxPixels, medianPixels,
                box.c_str(), fullWindow, hwmKb, long(driver.usage().ru_maxrss), firstHidden ? 1 : 0,
                joined.empty() ? "none" : joined.c_str());
    XCloseDisplay(display);
    return 0;
}
