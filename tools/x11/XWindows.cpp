/*
 * Thin Xlib helpers for the window tool. Connection owns one display connection for its lifetime.
 * FindNamed walks the window tree depth-first, reading each title through WindowName and, where a
 * process is asked for, its _NET_WM_PID through WindowProcess. SendClose posts a WM_DELETE_WINDOW
 * request, and Grab copies a window's or pixmap's pixels into a QImage, turning X errors into a
 * null image.
 */
#include "x11/XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zelton::x11 {

namespace {

// Counts the zero bits below a mask's lowest set bit, e.g. 0xFF0000 gives 16; a zero mask gives 0.
int ChannelShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A refused XGetImage is an answer here, not a reason for Xlib to end the program.
int IgnoreError(::Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

} // namespace

// XOpenDisplay(nullptr) connects to the display named by DISPLAY and may yield null, which callers
// check through get().
Connection::Connection() : display_(XOpenDisplay(nullptr)) {}

Connection::~Connection() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

// _NET_WM_NAME as UTF-8 comes first, with the byte count taken from the property rather than from
// a terminator. The older WM_NAME read by XFetchName is the fallback, and when neither is found
// the result is nullopt.
std::optional<std::string> WindowName(::Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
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

bool IsShown(::Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Only a single 32-bit CARDINAL counts as a process id; any other shape gives nullopt, and the
// property's data is freed either way.
std::optional<long> WindowProcess(::Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success) {
        return std::nullopt;
    }
    std::optional<long> process;
    if (data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) {
        // Xlib hands 32-bit items over as longs.
        process = *reinterpret_cast<const long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return process;
}

std::optional<Window> FindNamed(::Display* display, Window parent, const std::string& title,
                                std::optional<long> process) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return std::nullopt;
    }
    // Children come in stacking order and the search stops at the first match. A child that does
    // not match is searched inside, so a nested window can be found.
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        const std::optional<std::string> name = WindowName(display, children[i]);
        if (name && *name == title && IsShown(display, children[i]) &&
            (!process || WindowProcess(display, children[i]) == process)) {
            found = children[i];
        } else {
            found = FindNamed(display, children[i], title, process);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Builds a ClientMessage of type WM_PROTOCOLS carrying the WM_DELETE_WINDOW atom, sent with no
// event mask so it goes to the client that created the window.
bool SendClose(::Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(display, window, False, NoEventMask, &event) == 0) {
        return false;
    }
    // XSync makes sure the request has reached the server before the caller closes the connection.
    XSync(display, False);
    return true;
}

QImage Grab(::Display* display, Drawable drawable, int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Syncing before swapping handlers lets earlier errors reach the previous handler. Syncing
    // after XGetImage makes its own error arrive while IgnoreError is installed, and the image is
    // then null.
    XSync(display, False);
    const auto previous = XSetErrorHandler(IgnoreError);
    XImage* image = XGetImage(display, drawable, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image == nullptr) {
        return {};
    }
    // A pixmap has no visual of its own: its pixels are laid out as the screen's.
    if (image->red_mask == 0) {
        const Visual* visual = DefaultVisual(display, DefaultScreen(display));
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    // Each pixel is masked and shifted per channel: with red_mask 0xFF0000 and pixel 0x123456, red
    // is 0x12.
    QImage picture(image->width, image->height, QImage::Format_RGB32);
    const int red = ChannelShift(image->red_mask);
    const int green = ChannelShift(image->green_mask);
    const int blue = ChannelShift(image->blue_mask);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            picture.setPixel(x, y,
                             qRgb(static_cast<int>((p & image->red_mask) >> red),
                                  static_cast<int>((p & image->green_mask) >> green),
                                  static_cast<int>((p & image->blue_mask) >> blue)));
        }
    }
    XDestroyImage(image);
    return picture;
}

} // namespace zelton::x11
