// The least a program can do for the game's three screens: plain Xlib, each window's pixels put
// through MIT-SHM (through the socket where the server has no MIT-SHM, or with QT_XCB_NO_MITSHM set,
// as Qt then does), no toolkit. It shows the game's own pixels, captured by the driver from a run of
// the game (benchdrive --capture DIR):
//
//   xlibref DIR
//
// A window of the intro window's size and place showing DIR/first.raw; a press and release on the
// button's place unmaps it and maps a second window of the scene window's size and
// place showing DIR/second.raw; a left press there maps an override-redirect popup at the pointer
// showing DIR/popup.raw, which grabs the pointer and the keyboard as a menu does, and Escape closes.
// Asked to close by the window manager's protocol (WM_DELETE_WINDOW), it ends. Each window has no
// background of its own and is drawn on Expose, as Qt's are; all three are made, unmapped, at the
// start, so that the driver watches them before they are drawn, and each one's pixels are made
// ready when it is mapped. The places are the tests' own (tests/support/places.h).
#include <support/places.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace places = model::places;
constexpr places::Rect kIntro = places::kIntroClientArea, kScene = places::kSceneClientArea;
constexpr places::Rect kButton = places::kBeginButton;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "xlibref: %s\n", what);
    std::exit(1);
}

// A captured picture, mapped from its file.
struct Raw
{
    int w = 0, h = 0;
    const char *pixels = nullptr;
};

Raw load(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        fail("cannot read a captured picture (benchdrive --capture DIR)");
    void *data = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (data == MAP_FAILED)
        fail("cannot map a captured picture");
    Raw raw;
    int header = 0;
    const char *bytes = static_cast<const char *>(data);
    if (std::sscanf(bytes, "QUIBRAW %d %d\n%n", &raw.w, &raw.h, &header) != 2 || header == 0 ||
        st.st_size != header + long(raw.w) * raw.h * 4)
        fail("a captured picture is not QUIBRAW");
    raw.pixels = bytes + header;
    return raw;
}

struct Shown
{
    Window id = 0;
    XImage *image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;
    bool mapped = false;
};

Display *display;
GC gc;
Atom deleteWindow;
bool useShm;

// The window, made at the start so that the driver watches it before it is mapped; unmapped.
Shown make(const Raw &raw, int x, int y, bool popup)
{
    Shown s;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.override_redirect = popup;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
    s.id = XCreateWindow(display, DefaultRootWindow(display), x, y, unsigned(raw.w), unsigned(raw.h), 0,
                         CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixmap | CWOverrideRedirect | CWEventMask, &attributes);
    if (!popup) {
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = raw.w;
        hints.height = raw.h;
        XSetWMNormalHints(display, s.id, &hints);
        XSetWMProtocols(display, s.id, &deleteWindow, 1);
    }
    return s;
}

// Its pixels, made ready when it is shown, as a toolkit makes its backing store; then mapped at x, y.
void map(Shown &s, const Raw &raw, int x, int y)
{
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    const int depth = DefaultDepth(display, DefaultScreen(display));
    if (useShm) {
        s.image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &s.shm, unsigned(raw.w),
                                  unsigned(raw.h));
        s.shm.shmid = shmget(IPC_PRIVATE, size_t(s.image->bytes_per_line) * size_t(raw.h), IPC_CREAT | 0600);
        s.shm.shmaddr = s.image->data = static_cast<char *>(shmat(s.shm.shmid, nullptr, 0));
        s.shm.readOnly = False;
        if (s.shm.shmid < 0 || s.shm.shmaddr == reinterpret_cast<char *>(-1) || !XShmAttach(display, &s.shm))
            fail("cannot share a picture with the server");
        shmctl(s.shm.shmid, IPC_RMID, nullptr); // gone once both have detached
        s.shared = true;
    } else {
        char *data = static_cast<char *>(std::malloc(size_t(raw.w) * size_t(raw.h) * 4));
        s.image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, data, unsigned(raw.w),
                               unsigned(raw.h), 32, 0);
    }
    if (!s.image || s.image->bits_per_pixel != 32)
        fail("the screen is not of 32 bits a pixel");
    for (int row = 0; row < raw.h; ++row)
        std::memcpy(s.image->data + long(row) * s.image->bytes_per_line, raw.pixels + long(row) * raw.w * 4,
                    size_t(raw.w) * 4);
    XMoveWindow(display, s.id, x, y);
    XMapWindow(display, s.id);
    s.mapped = true;
}

void draw(const Shown &s)
{
    if (s.shared)
        XShmPutImage(display, s.id, gc, s.image, 0, 0, 0, 0, unsigned(s.image->width),
                     unsigned(s.image->height), False);
    else
        XPutImage(display, s.id, gc, s.image, 0, 0, 0, 0, unsigned(s.image->width),
                  unsigned(s.image->height));
    XFlush(display);
}

void unmap(Shown &s)
{
    XUnmapWindow(display, s.id);
    s.mapped = false;
    if (s.shared) {
        XShmDetach(display, &s.shm);
        XSync(display, False);
        shmdt(s.shm.shmaddr);
        s.image->data = nullptr;
    }
    XDestroyImage(s.image);
    s.image = nullptr;
    s.shared = false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        fail("usage: xlibref DIR (the pictures of benchdrive --capture DIR)");
    const std::string folder = argv[1];
    const Raw first = load(folder + "/first.raw"), second = load(folder + "/second.raw"),
              popup = load(folder + "/popup.raw");
    display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    useShm = XShmQueryExtension(display) && !std::getenv("QT_XCB_NO_MITSHM");
    gc = DefaultGC(display, DefaultScreen(display));
    deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Shown intro = make(first, kIntro.left, kIntro.top, false),
          scene = make(second, kScene.left, kScene.top, false), menu = make(popup, 0, 0, true);
    XSync(display, False);
    map(intro, first, kIntro.left, kIntro.top);
    bool pressedOnButton = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        const Window on = event.xany.window;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                for (const Shown *s : {&intro, &scene, &menu})
                    if (s->id == on && s->mapped)
                        draw(*s);
            break;
        case ButtonPress:
            if (on == intro.id)
                pressedOnButton =
                    event.xbutton.x >= kButton.left && event.xbutton.x < kButton.left + kButton.width &&
                    event.xbutton.y >= kButton.top && event.xbutton.y < kButton.top + kButton.height;
            else if (on == scene.id && event.xbutton.button == Button1 && !menu.mapped) {
                map(menu, popup, event.xbutton.x_root, event.xbutton.y_root);
                XGrabPointer(display, menu.id, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                             GrabModeAsync, None, None, CurrentTime);
                XGrabKeyboard(display, menu.id, True, GrabModeAsync, GrabModeAsync, CurrentTime);
            }
            break;
        case ButtonRelease:
            if (on == intro.id && pressedOnButton && intro.mapped) {
                unmap(intro);
                map(scene, second, kScene.left, kScene.top);
            }
            break;
        case KeyPress:
            if (menu.mapped && XLookupKeysym(&event.xkey, 0) == XK_Escape) {
                XUngrabKeyboard(display, CurrentTime);
                XUngrabPointer(display, CurrentTime);
                unmap(menu);
                XFlush(display);
            }
            break;
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteWindow) {
                XCloseDisplay(display);
                return 0;
            }
            break;
        default:
            break;
        }
    }
}
