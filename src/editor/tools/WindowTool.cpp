// zelton-window-tool: what a desktop user does to a window, for scripts and tests on a bare X
// server (Xvfb, no window manager).
//
//   zelton-window-tool find TITLE [TIMEOUT_MS]      prints the id of the mapped top-level window
//                                                   named TITLE once there is one
//   zelton-window-tool close WINDOW                 asks the window to close (WM_DELETE_WINDOW),
//                                                   as the title bar's close button does
//   zelton-window-tool shot WINDOW FILE.png [TIMEOUT_MS]
//                                                   saves the window's picture once it is drawn
//                                                   (not blank, and the same on two looks)
//
// Exit status 0 on success, 1 on a timeout or an X error, 2 on a usage error.

#include <QElapsedTimer>
#include <QImage>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Used when TIMEOUT_MS is not given.
constexpr int kDefaultTimeoutMs = 15000;
// How often a condition is looked at again while waiting for it.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Owns the X connection and closes it on scope exit; get() is null when XOpenDisplay fails (no
// DISPLAY, or the server cannot be reached), which every command checks first.
class Display {
public:
    Display() : display_(XOpenDisplay(nullptr)) {}
    ~Display() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    [[nodiscard]] ::Display* get() const { return display_; }

private:
    ::Display* display_;
};

// Prefers the UTF-8 _NET_WM_NAME; when that is absent or of another type, falls back to WM_NAME
// through XFetchName.
std::optional<std::string> WindowName(::Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Length is in 32-bit units, so at most 4096 bytes of name are fetched; for 8-bit data, items
    // is the byte count.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
        std::string name(reinterpret_cast<char*>(data), items);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) != 0 && plain != nullptr) {
        std::string name(plain);
        XFree(plain);
        return name;
    }
    return std::nullopt;
}

// IsViewable needs the window and all its ancestors mapped, so a mapped window under an unmapped
// parent is not counted.
bool IsShown(::Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Searches the whole tree: without a window manager the top-level windows are the root's
// children, with one they sit one or two levels below.
std::optional<Window> FindNamed(::Display* display, Window parent, const std::string& title) {
    // Depth-first: XQueryTree lists children bottom-most first, and the first shown match ends the
    // loop.
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        const std::optional<std::string> name = WindowName(display, children[i]);
        if (name && *name == title && IsShown(display, children[i])) {
            found = children[i];
        } else {
            // A child that does not match, including a named but hidden one, is searched into.
            found = FindNamed(display, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

int Find(const std::string& title, int timeoutMs) {
    Display display;
    if (display.get() == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (const auto window = FindNamed(display.get(), DefaultRootWindow(display.get()), title)) {
            // Decimal id, which Number accepts back for close and shot.
            std::printf("%lu\n", *window);
            return 0;
        }
        // Tested after a search, so even a timeout of 0 makes one search.
        if (clock.elapsed() > timeoutMs) {
            std::fprintf(stderr, "no window named \"%s\" within %d ms\n", title.c_str(), timeoutMs);
            return 1;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

int Close(Window window) {
    Display display;
    if (display.get() == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    // The same ClientMessage a window manager sends for its close button: WM_PROTOCOLS with
    // WM_DELETE_WINDOW in data[0] and a timestamp in data[1].
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window.
    if (XSendEvent(display.get(), window, False, NoEventMask, &event) == 0) {
        std::fprintf(stderr, "cannot send to window %lu\n", window);
        return 1;
    }
    // Waits for the server to take the request before the connection closes at scope exit.
    XSync(display.get(), False);
    return 0;
}

// Counts trailing zero bits of the mask: 0xff00 gives 8, a zero mask gives 0.
int ChannelShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

QImage Grab(::Display* display, Window window) {
    XWindowAttributes attributes{};
    // An unmapped or vanished window gives a null image, which Shot treats as not drawn yet.
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return {};
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    QImage picture(image->width, image->height, QImage::Format_RGB32);
    const int red = ChannelShift(image->red_mask);
    const int green = ChannelShift(image->green_mask);
    const int blue = ChannelShift(image->blue_mask);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Each channel is masked and shifted down: with red mask 0xff0000 and pixel 0x123456,
            // red is 0x12.
            picture.setPixel(x, y,
                             qRgb(static_cast<int>((p & image->red_mask) >> red),
                                  static_cast<int>((p & image->green_mask) >> green),
                                  static_cast<int>((p & image->blue_mask) >> blue)));
        }
    }
    XDestroyImage(image);
    return picture;
}

// A window filled with one colour counts as not drawn yet.
bool IsBlank(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

int Shot(Window window, const std::string& file, int timeoutMs) {
    Display display;
    if (display.get() == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    // A window is drawn once its picture is not blank and no longer changes.
    QElapsedTimer clock;
    clock.start();
    QImage previous;
    // The first grab cannot match because previous starts null, so a save needs two equal grabs at
    // least one poll interval apart.
    while (clock.elapsed() <= timeoutMs) {
        const QImage now = Grab(display.get(), window);
        // QImage equality compares size, format and every pixel.
        if (!now.isNull() && !IsBlank(now) && now == previous) {
            if (!now.save(QString::fromStdString(file), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
            return 0;
        }
        // Kept even when null or blank, so the next grab is compared with the latest one.
        previous = now;
        std::this_thread::sleep_for(kPollInterval);
    }
    std::fprintf(stderr, "window %lu was not drawn within %d ms\n", window, timeoutMs);
    return 1;
}

int Usage() {
    std::fprintf(stderr, "usage: zelton-window-tool find TITLE [TIMEOUT_MS]\n"
                         "       zelton-window-tool close WINDOW\n"
                         "       zelton-window-tool shot WINDOW FILE.png [TIMEOUT_MS]\n");
    return 2;
}

// Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal window ids; trailing text or an
// out-of-range value gives none.
std::optional<unsigned long> Number(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    // A missing timeout gives the default; one that is present but not a number gives none, which
    // leads to the usage message.
    auto timeoutAt = [&](std::size_t index) -> std::optional<int> {
        if (args.size() <= index) {
            return kDefaultTimeoutMs;
        }
        const auto value = Number(args[index].c_str());
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };
    // Wrong command names or argument counts fall through to Usage and exit status 2.
    if (args[0] == "find" && (args.size() == 2 || args.size() == 3)) {
        const auto timeout = timeoutAt(2);
        return timeout ? Find(args[1], *timeout) : Usage();
    }
    if (args[0] == "close" && args.size() == 2) {
        const auto window = Number(args[1].c_str());
        return window ? Close(*window) : Usage();
    }
    if (args[0] == "shot" && (args.size() == 3 || args.size() == 4)) {
        const auto window = Number(args[1].c_str());
        const auto timeout = timeoutAt(3);
        return window && timeout ? Shot(*window, args[2], *timeout) : Usage();
    }
    return Usage();
}
