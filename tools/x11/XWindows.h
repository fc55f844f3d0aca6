#pragma once
// What a desktop user does to windows on an X server, as the window tool and the screen tests do
// it: find a top-level window by its title, ask it to close, read its pixels back from the server.

#include <QImage>
#include <optional>
#include <string>

// Xlib's header defines macros (None, Bool, Status) that clash with Qt's and other names, so it
// is left to the .cpp files; its connection is `_XDisplay`, its windows and pixmaps are XIDs.
struct _XDisplay;

namespace zelton::x11 {

using Xid = unsigned long;

// A connection to the X server named by DISPLAY; get() is null when it cannot be opened.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] _XDisplay* get() const { return display_; }

private:
    _XDisplay* display_;
};

[[nodiscard]] std::optional<std::string> WindowName(_XDisplay* display, Xid window);
[[nodiscard]] bool IsShown(_XDisplay* display, Xid window);

// The process that says it owns the window (_NET_WM_PID), when it says so.
[[nodiscard]] std::optional<long> WindowProcess(_XDisplay* display, Xid window);

// The first mapped window named `title` below `parent`, searched through the whole tree: without a
// window manager the top-level windows are the root's children, with one they sit lower. With
// `process`, only a window of that process counts (two programs may show windows of one title).
[[nodiscard]] std::optional<Xid> FindNamed(_XDisplay* display, Xid parent, const std::string& title,
                                           std::optional<long> process = std::nullopt);

// WM_DELETE_WINDOW, as the title bar's close button sends it.
[[nodiscard]] bool SendClose(_XDisplay* display, Xid window);

// The pixels of a drawable (a window or a pixmap) as the server holds them; a null image when the
// server refuses (a window not viewable, or reaching off the screen without its own pixmap).
[[nodiscard]] QImage Grab(_XDisplay* display, Xid drawable, int width, int height);

} // namespace zelton::x11
