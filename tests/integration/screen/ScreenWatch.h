#pragma once
// The test's own connection to the X server: it finds windows, reads their pixels back from the
// server, and clicks as a person would (XTest). Every top-level window is kept in a picture of its
// own on the server (Composite, automatic redirection), so a window reaching off the screen can
// still be read whole, and a window that was just hidden still shows what it had on the screen.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Xlib's own header defines macros (None, Bool, Status) that clash with the test framework's
// names, so only its connection type and window ids appear here.
struct _XDisplay;

namespace zelton::test {

using WindowId = unsigned long; // an X window (XID)

// The pictures a window had while it was shown, each different from the one before, and the last
// one it had when it was hidden.
struct ShownWindow {
    WindowId window = 0;
    std::vector<QImage> pictures;
    QImage last;
    bool hidden = false;
};

class ScreenWatch {
public:
    explicit ScreenWatch(const QString& display);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Connected, with the extensions the tests need (Composite and XTest).
    [[nodiscard]] bool IsReady() const { return ready_; }

    // With `process`, only a window of that process counts (two editors show one title).
    [[nodiscard]] std::optional<WindowId> WaitForWindow(const std::string& title,
                                                        std::chrono::milliseconds timeout,
                                                        std::optional<long> process = {});
    // The window's place on the screen and its size, in the screen's pixels.
    [[nodiscard]] QRect Geometry(WindowId window);
    [[nodiscard]] QSize ScreenSize() const;

    // One look at the window's pixels; null when the server has none for it.
    [[nodiscard]] QImage Capture(WindowId window);
    // The window once it is drawn: not blank, different from `before` (when given), and the same
    // on two looks in a row. Null when that does not happen within the timeout.
    [[nodiscard]] QImage CaptureDrawn(WindowId window, std::chrono::milliseconds timeout,
                                      const QImage& before = {});
    // The whole screen as it shows now.
    [[nodiscard]] QImage CaptureScreen();

    // A click with a button (1 left, 3 right) at `at`, in the window's pixels; `at` may lie
    // outside the window (a menu it opened).
    [[nodiscard]] bool Click(WindowId window, QPoint at, unsigned button = 1);
    // A key (an X keysym, <X11/keysym.h>) pressed and released on the keyboard (XTest), with
    // Shift held when asked; it goes to the window that has the keyboard.
    [[nodiscard]] bool Key(unsigned long keysym, bool shift = false);
    // WM_DELETE_WINDOW, as the title bar's close button sends it.
    [[nodiscard]] bool Close(WindowId window);
    // Types `text` (printable ASCII) on the keyboard, into whatever has the keyboard now.
    [[nodiscard]] bool Type(const QString& text);
    // Presses and releases the key named as X names its key symbols ("Return", "Escape").
    [[nodiscard]] bool PressKey(const char* name);
    // The smallest size the window asks a window manager to keep (WM_NORMAL_HINTS), in the
    // screen's pixels; nothing when it asks for none.
    [[nodiscard]] std::optional<QSize> MinimumSize(WindowId window);

    // The keyboard's focus on `window`, as a window manager gives it (there is none here).
    [[nodiscard]] bool Focus(WindowId window);
    // Keys held together and let go in reverse order, "ctrl+shift+z", to the window that has the
    // focus.
    [[nodiscard]] bool Keys(const std::string& combination);
    // The left button pressed at `from`, the pointer moved to `to`, the button let go there.
    [[nodiscard]] bool Drag(WindowId window, QPoint from, QPoint to);
    // Notches of the wheel with the pointer at `at`: away from the user when positive.
    [[nodiscard]] bool Wheel(WindowId window, QPoint at, int notches);
    // The text on the clipboard (the CLIPBOARD selection as UTF-8), as any program pasting it
    // gets it; nothing when no program holds a text there within `timeout`.
    [[nodiscard]] std::optional<QString> ClipboardText(std::chrono::milliseconds timeout);

    // From now on the watch sees windows being shown and hidden.
    void WatchWindows();
    // Waits (after WatchWindows) for the window named `title` to be shown, runs `onShown` once
    // with it, records every new picture of it while it is shown, and its last picture when it is
    // hidden again.
    [[nodiscard]] ShownWindow RecordShown(const std::string& title,
                                          std::chrono::milliseconds timeout,
                                          const std::function<void(WindowId)>& onShown = {});

private:
    [[nodiscard]] QImage CapturePixmap(unsigned long pixmap, QSize size);
    // The pointer to `at` in `window`; false when the window is gone.
    [[nodiscard]] bool MoveTo(WindowId window, QPoint at);

    _XDisplay* display_ = nullptr;
    bool ready_ = false;
};

} // namespace zelton::test
