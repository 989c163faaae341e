// Reads back what a window manager shows around a window and what the window shows, from the screen
// itself (the X server's root window, so it works on a server without compositing such as Xvfb).
//
//   xframe title-save WINDOW FILE     saves the title text drawn in the window's title bar
//   xframe title-find WINDOW FILE     status 0 if that saved text is drawn whole in this window's
//                                     title bar, 1 if not (cut short, or missing)
//   xframe save WINDOW FILE           saves the window's client area
//   xframe painted WINDOW -           status 0 once the client area shows a picture (many colours),
//                                     not the blank of a window the game has not drawn yet
//   xframe unmoved WINDOW FILE X Y W H  status 0 if the client area shows the saved one unchanged at
//                                     its top left, except in the rectangle X Y W H (the one part
//                                     that may change on its own), and white beyond it
//
// A title bar's text is told from its background row by row: the background is the colour most
// pixels of the row have; a pixel whose colour is far from it is ink. The saved text is the ink of
// the middle of a wide title bar (away from icon and buttons); it is found in another title bar when
// some placement of it agrees with that bar's ink pixel for pixel.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels{}; // 0xRRGGBB, row by row
    unsigned long at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "xframe: %s\n", message.c_str());
    std::exit(2);
}

Display *display()
{
    static Display *connection = XOpenDisplay(nullptr);
    if (!connection)
        die("cannot open the display");
    return connection;
}

// The client area on the screen.
Rect clientArea(Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display(), window, &attributes))
        die("no such window");
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// The frame's title bar above the client area, from _NET_FRAME_EXTENTS (left, right, top, bottom).
Rect titleBar(Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    const Atom extents = XInternAtom(display(), "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(display(), window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        count != 4)
        die("the window has no frame extents");
    const long *edge = reinterpret_cast<const long *>(data);
    const Rect client = clientArea(window);
    // The frame's outer border, one or two pixels, is left out at the top and the sides.
    const Rect bar{client.x - int(edge[0]) + 2, client.y - int(edge[2]) + 2,
                   client.width + int(edge[0] + edge[1]) - 4, int(edge[2]) - 3};
    XFree(data);
    if (bar.height < 8)
        die("the frame has no title bar");
    return bar;
}

Picture grab(const Rect &area)
{
    XImage *image = XGetImage(display(), DefaultRootWindow(display()), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        die("cannot read the screen");
    Picture picture{area.width, area.height, {}};
    picture.pixels.reserve(std::size_t(area.width) * area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            picture.pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return picture;
}

int distance(unsigned long a, unsigned long b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
    return sum;
}

// 1 where a pixel is ink, 0 where it is the row's background.
Picture ink(const Picture &bar)
{
    Picture mask{bar.width, bar.height, std::vector<unsigned long>(bar.pixels.size())};
    for (int y = 0; y < bar.height; ++y) {
        std::map<unsigned long, int> counts;
        for (int x = 0; x < bar.width; ++x)
            ++counts[bar.at(x, y)];
        const unsigned long background = std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) {
                                             return a.second < b.second;
                                         })->first;
        for (int x = 0; x < bar.width; ++x)
            mask.pixels[std::size_t(y) * bar.width + x] = distance(bar.at(x, y), background) > 96;
    }
    return mask;
}

void save(const Picture &picture, const char *file)
{
    std::ofstream out(file);
    out << picture.width << ' ' << picture.height;
    for (unsigned long pixel : picture.pixels)
        out << ' ' << pixel;
    if (!out)
        die(std::string("cannot write ") + file);
}

Picture load(const char *file)
{
    std::ifstream in(file);
    Picture picture;
    in >> picture.width >> picture.height;
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    for (unsigned long &pixel : picture.pixels)
        in >> pixel;
    if (!in)
        die(std::string("cannot read ") + file);
    return picture;
}

// The ink of the title text alone: the bounding box of the ink in the middle half of the bar.
Picture titleText(const Picture &mask)
{
    int left = mask.width, right = -1, top = mask.height, bottom = -1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = mask.width / 4; x < mask.width * 3 / 4; ++x)
            if (mask.at(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0)
        die("no title text in the middle of the title bar");
    Picture text{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            text.pixels.push_back(mask.at(x, y));
    return text;
}

int titleFind(Window window, const char *file)
{
    const Picture text = load(file);
    const Picture mask = ink(grab(titleBar(window)));
    int best = -1, bestX = 0;
    for (int top = 0; top + text.height <= mask.height; ++top)
        for (int left = 0; left + text.width <= mask.width; ++left) {
            int same = 0;
            for (int y = 0; y < text.height; ++y)
                for (int x = 0; x < text.width; ++x)
                    same += mask.at(left + x, top + y) == text.at(x, y);
            if (same > best)
                best = same, bestX = left;
        }
    const int all = text.width * text.height;
    std::printf(
        "best placement of the %dx%d title text at x %d of the %d-pixel title bar: %d of %d pixels agree\n",
        text.width, text.height, bestX, mask.width, std::max(best, 0), all);
    return best == all ? 0 : 1;
}

int unmoved(Window window, const char *file, const Rect &mayChange)
{
    const Picture before = load(file);
    const Rect client = clientArea(window);
    if (client.width < before.width || client.height < before.height)
        die("the window is smaller than before");
    const Picture now = grab(client);
    int moved = 0, notWhite = 0;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            if (x < before.width && y < before.height) {
                const bool exempt = x >= mayChange.x && x < mayChange.x + mayChange.width &&
                                    y >= mayChange.y && y < mayChange.y + mayChange.height;
                moved += !exempt && now.at(x, y) != before.at(x, y);
            } else {
                notWhite += now.at(x, y) != 0xffffff;
            }
        }
    std::printf("client area %dx%d: %d pixels of the saved %dx%d changed, %d beyond it not white\n",
                now.width, now.height, moved, before.width, before.height, notWhite);
    return moved == 0 && notWhite == 0 ? 0 : 1;
}

int painted(Window window)
{
    const Picture now = grab(clientArea(window));
    std::vector<unsigned long> colours = now.pixels;
    std::sort(colours.begin(), colours.end());
    const auto distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
    std::printf("the client area shows %ld colours\n", long(distinct));
    return distinct >= 16 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc < 4)
        die("usage: xframe title-save|title-find|save|painted|unmoved WINDOW FILE [X Y W H]");
    const Window window = std::strtoul(argv[2], nullptr, 0);
    if (command == "title-save") {
        save(titleText(ink(grab(titleBar(window)))), argv[3]);
        return 0;
    }
    if (command == "title-find")
        return titleFind(window, argv[3]);
    if (command == "save") {
        save(grab(clientArea(window)), argv[3]);
        return 0;
    }
    if (command == "painted")
        return painted(window);
    if (command == "unmoved" && argc == 8)
        return unmoved(window, argv[3],
                       {std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])});
    die("unknown command " + command);
}
