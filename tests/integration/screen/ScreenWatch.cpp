/*
 * Drives and watches an X display for integration tests through a connection of its own. The
 * constructor redirects the root's children into off-screen storage with Composite, so windows can
 * be grabbed by name and recorded while shown, and XTest fakes pointer, wheel and key input. A
 * process-wide error counter, fed by a handler that only counts, lets Capture and Focus tell
 * whether a request failed: they read the count, send the request, sync and compare. RecordShown
 * reads the connection's event queue, so WatchWindows must have been called before the window
 * appears.
 */
#include "ScreenWatch.h"

#include "x11/XWindows.h"

#include <QDeadlineTimer>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace zelton::test {

namespace {

using namespace std::chrono_literals;

// How often a condition is looked at again while waiting for it. A recorded window is looked at
// more often, yet seldom enough to leave the processors to the program and the JACK server.
constexpr auto kPoll = 20ms;
// At 5 ms a shown window is grabbed up to 200 times a second, against 50 at the normal pace.
constexpr auto kShownPoll = 5ms;

// Shared by every ScreenWatch, since XSetErrorHandler sets one handler for the whole process; only
// the change across a request matters, never the value itself.
std::atomic<int> errors{0};

// A window that went away between two requests is an answer, not a reason to end the test.
int CountError(::Display* /*display*/, XErrorEvent* /*error*/) {
    errors.fetch_add(1);
    return 0;
}

// True when every pixel equals the top-left one. The image must not be null, because pixel(0, 0)
// is read before any size check; CaptureDrawn checks isNull first.
bool IsBlank(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != first) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// ready_ stays false when the display cannot be opened or lacks Composite or XTest. Automatic
// redirection keeps windows on screen while also giving each child of the root storage that
// XCompositeNameWindowPixmap can name.
ScreenWatch::ScreenWatch(const QString& display)
    : display_(XOpenDisplay(display.toLocal8Bit().constData())) {
    if (display_ == nullptr) {
        return;
    }
    XSetErrorHandler(CountError);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XCompositeQueryExtension(display_, &event, &error) ||
        !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        return;
    }
    XCompositeRedirectSubwindows(display_, DefaultRootWindow(display_), CompositeRedirectAutomatic);
    // Makes the redirection take effect before any capture is asked for.
    XSync(display_, False);
    ready_ = true;
}

ScreenWatch::~ScreenWatch() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

// The search runs before the deadline is checked, so even a zero timeout looks once; a 100 ms
// timeout looks about six times, 20 ms apart.
std::optional<WindowId> ScreenWatch::WaitForWindow(const std::string& title,
                                                   std::chrono::milliseconds timeout,
                                                   std::optional<long> process) {
    const QDeadlineTimer deadline(timeout);
    while (true) {
        if (const auto window =
                x11::FindNamed(display_, DefaultRootWindow(display_), title, process)) {
            return window;
        }
        if (deadline.hasExpired()) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

// The size comes from the window's attributes and the position from translating its origin into
// root coordinates; an empty rectangle means the attributes could not be read.
QRect ScreenWatch::Geometry(WindowId window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return {};
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

QSize ScreenWatch::ScreenSize() const {
    const int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

QImage ScreenWatch::CapturePixmap(unsigned long pixmap, QSize size) {
    return x11::Grab(display_, pixmap, size.width(), size.height());
}

// Returns a null image when the window has no area, is not shown, or naming its storage raised an
// error, as happens when it went away in between.
QImage ScreenWatch::Capture(WindowId window) {
    const QRect geometry = Geometry(window);
    if (geometry.isEmpty() || !x11::IsShown(display_, window)) {
        return {};
    }
    const int before = errors.load();
    const Pixmap pixmap = XCompositeNameWindowPixmap(display_, window);
    // The sync makes any error from the naming arrive before the count is compared.
    XSync(display_, False);
    if (errors.load() != before) {
        return {};
    }
    QImage picture = CapturePixmap(pixmap, geometry.size());
    XFreePixmap(display_, pixmap);
    return picture;
}

// A picture is taken only when two grabs 20 ms apart are equal, not of one colour and unlike
// before, so drawing has settled; at least two grabs are needed, and a null image means the
// timeout passed first.
QImage ScreenWatch::CaptureDrawn(WindowId window, std::chrono::milliseconds timeout,
                                 const QImage& before) {
    const QDeadlineTimer deadline(timeout);
    QImage previous;
    while (!deadline.hasExpired()) {
        QImage now = Capture(window);
        if (!now.isNull() && !IsBlank(now) && now != before && now == previous) {
            return now;
        }
        previous = std::move(now);
        std::this_thread::sleep_for(kPoll);
    }
    return {};
}

QImage ScreenWatch::CaptureScreen() {
    const QSize size = ScreenSize();
    return x11::Grab(display_, DefaultRootWindow(display_), size.width(), size.height());
}

// at is in the window's coordinates and is moved to root coordinates; false comes back when the
// translation fails. Screen -1 lets XTest use the current screen. No sync here: each caller syncs
// after its own events.
bool ScreenWatch::MoveTo(WindowId window, QPoint at) {
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), at.x(), at.y(), &x,
                               &y, &child)) {
        return false;
    }
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    return true;
}

bool ScreenWatch::Click(WindowId window, QPoint at, unsigned button) {
    if (!MoveTo(window, at)) {
        return false;
    }
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
    return true;
}

// Button 1 is held from one point to the other; the syncs and pauses make press, motion and
// release arrive as separate steps rather than one batch.
bool ScreenWatch::Drag(WindowId window, QPoint from, QPoint to) {
    if (!MoveTo(window, from)) {
        return false;
    }
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(kPoll);
    if (!MoveTo(window, to)) {
        return false;
    }
    XSync(display_, False);
    std::this_thread::sleep_for(kPoll);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    return true;
}

bool ScreenWatch::Wheel(WindowId window, QPoint at, int notches) {
    if (!MoveTo(window, at)) {
        return false;
    }
    // Buttons 4 and 5 are the wheel's notches away from the user and towards.
    const unsigned button = notches > 0 ? 4 : 5;
    // Example: notches -3 presses and releases button 5 three times; notches 0 only moves the
    // pointer.
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    XSync(display_, False);
    return true;
}

bool ScreenWatch::Focus(WindowId window) {
    const int before = errors.load();
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    return errors.load() == before;
}

// Takes names joined by '+', such as "ctrl+c": "ctrl" at 0..4 becomes Control_L, start goes to 5,
// no further '+' makes end 6 for "c", and start 7 ends the loop. If any name has no key, nothing
// is sent; an empty string or a trailing '+' gives an empty name and so false.
bool ScreenWatch::Keys(const std::string& combination) {
    std::vector<KeyCode> keys;
    std::size_t start = 0;
    while (start <= combination.size()) {
        const std::size_t end = std::min(combination.find('+', start), combination.size());
        std::string name = combination.substr(start, end - start);
        if (name == "ctrl") {
            name = "Control_L";
        } else if (name == "shift") {
            name = "Shift_L";
        } else if (name == "alt") {
            name = "Alt_L";
        }
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display_, symbol) : 0;
        if (code == 0) {
            return false;
        }
        keys.push_back(code);
        start = end + 1;
    }
    // Keys go down in the given order and come up in reverse, so modifiers wrap the last key.
    for (const KeyCode code : keys) {
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
    }
    for (auto code = keys.rbegin(); code != keys.rend(); ++code) {
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
    }
    XSync(display_, False);
    return true;
}

// Asks the owner of CLIPBOARD to write it as UTF8_STRING into a property of a 1x1 window made for
// this request and never shown. Returns nullopt on timeout, when the owner refuses or there is
// none (property None), or when the answer is not 8-bit data.
std::optional<QString> ScreenWatch::ClipboardText(std::chrono::milliseconds timeout) {
    const Window root = DefaultRootWindow(display_);
    const Window asker = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const Atom property = XInternAtom(display_, "ZELTON_TEST_CLIPBOARD", False);
    XConvertSelection(display_, clipboard, utf8, property, asker, CurrentTime);
    XSync(display_, False);
    std::optional<QString> text;
    const QDeadlineTimer deadline(timeout);
    XEvent event{};
    bool answered = false;
    while (!answered && !deadline.hasExpired()) {
        // Only the answer to this request is taken from the queue: the other events stay for
        // whoever watches the windows.
        if (XCheckTypedWindowEvent(display_, asker, SelectionNotify, &event)) {
            answered = true;
        } else {
            std::this_thread::sleep_for(kPoll);
        }
    }
    if (answered && event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        // Reads up to 1 << 24 four-byte units and deletes the property in the same request.
        if (XGetWindowProperty(display_, asker, property, 0, 1 << 24, True, AnyPropertyType, &type,
                               &format, &count, &left, &data) == Success &&
            data != nullptr && format == 8) {
            text = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                     static_cast<qsizetype>(count));
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    // The asking window is destroyed on every path, answered or not.
    XDestroyWindow(display_, asker);
    XSync(display_, False);
    return text;
}

bool ScreenWatch::Close(WindowId window) {
    return x11::SendClose(display_, window);
}

// Shift, when asked for, wraps the key's press and release; nothing is sent when either key has no
// keycode.
bool ScreenWatch::Key(unsigned long keysym, bool shifted) {
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    if (key == 0 || (shifted && shift == 0)) {
        return false;
    }
    if (shifted) {
        XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (shifted) {
        XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    XSync(display_, False);
    return true;
}

// Accepts only printable ASCII, 0x20 to 0x7E, and stops at the first other character, leaving
// earlier ones already typed.
bool ScreenWatch::Type(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
        // Printable ASCII letters are their own key symbols; the first level of their key
        // tells whether Shift makes them.
        const KeySym symbol = c.unicode();
        const KeyCode key = XKeysymToKeycode(display_, symbol);
        // Example: 'A' is key symbol 0x41; on a US layout its key's first level is 'a', 0x61,
        // which differs, so Shift is held.
        if (key == 0 || !Key(symbol, XkbKeycodeToKeysym(display_, key, 0, 0) != symbol)) {
            return false;
        }
    }
    return true;
}

// Takes an X key symbol name and presses it without Shift.
bool ScreenWatch::PressKey(const char* name) {
    const KeySym symbol = XStringToKeysym(name);
    return symbol != NoSymbol && Key(symbol);
}

// nullopt when the window has no normal size hints or they carry no minimum size.
std::optional<QSize> ScreenWatch::MinimumSize(WindowId window) {
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0 ||
        (hints.flags & PMinSize) == 0) {
        return std::nullopt;
    }
    return QSize(hints.min_width, hints.min_height);
}

// Asks for map and unmap events of the root's children, which RecordShown reads from the queue.
void ScreenWatch::WatchWindows() {
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

// Waits for the first map of a root child named title, keeps its storage and calls onShown, then
// every 5 ms grabs that storage and adds the picture when it differs from the last one kept. On
// unmap it grabs a last picture from the kept storage and stops; otherwise it stops at the
// timeout. Events of other windows are taken off the queue and dropped.
ShownWindow ScreenWatch::RecordShown(const std::string& title, std::chrono::milliseconds timeout,
                                     const std::function<void(WindowId)>& onShown) {
    ShownWindow shown;
    Pixmap pixmap = None;
    QSize size;
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired() && !shown.hidden) {
        while (XPending(display_) > 0 && !shown.hidden) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type == MapNotify && shown.window == 0 &&
                x11::WindowName(display_, event.xmap.window) == title) {
                shown.window = event.xmap.window;
                // The size is read once at showing; later grabs all use it.
                size = Geometry(shown.window).size();
                // The server gives a window new storage each time it is shown: this name keeps
                // the storage of this showing, also after the window is hidden.
                pixmap = XCompositeNameWindowPixmap(display_, shown.window);
                XSync(display_, False);
                if (onShown) {
                    onShown(shown.window);
                }
            } else if (event.type == UnmapNotify && shown.window != 0 &&
                       event.xunmap.window == shown.window) {
                shown.last = CapturePixmap(pixmap, size);
                shown.hidden = true;
            }
        }
        if (shown.window != 0 && !shown.hidden) {
            QImage now = CapturePixmap(pixmap, size);
            if (!now.isNull() && (shown.pictures.empty() || now != shown.pictures.back())) {
                shown.pictures.push_back(std::move(now));
            }
        }
        std::this_thread::sleep_for(shown.window != 0 ? kShownPoll : kPoll);
    }
    if (pixmap != None) {
        // Freed only here, once the recording is over, so the unmap grab could still read it.
        XFreePixmap(display_, pixmap);
    }
    return shown;
}

} // namespace zelton::test
