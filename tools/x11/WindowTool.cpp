// zelton-window-tool: what a desktop user does to a window, for scripts and tests on a bare X
// server (Xvfb, no window manager).
//
//   zelton-window-tool find TITLE [TIMEOUT_MS [PID]]
//                                                   prints the id of the mapped top-level window
//                                                   named TITLE (of process PID) once there is one
//   zelton-window-tool close WINDOW                 asks the window to close (WM_DELETE_WINDOW),
//                                                   as the title bar's close button does
//   zelton-window-tool shot WINDOW FILE.png [TIMEOUT_MS]
//                                                   saves the window's picture once it is drawn
//                                                   (not blank, and the same for a while)
//
// Exit status 0 on success, 1 on a timeout or an X error, 2 on a usage error.

#include "x11/XWindows.h"

#include <QElapsedTimer>
#include <QImage>
#include <X11/Xlib.h>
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

constexpr int kDefaultTimeoutMs = 15000;
// How often a condition is looked at again while waiting for it.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// How long a window's picture must stay the same to count as drawn. Where a window that lay over
// it has just gone, the X server shows black until the program has drawn that part again, which
// a loaded machine may take a while to do.
constexpr qint64 kSettleMs = 250;

int Find(const std::string& title, int timeoutMs, std::optional<long> process) {
    const zelton::x11::Connection display;
    if (display.get() == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (const auto window = zelton::x11::FindNamed(
                display.get(), DefaultRootWindow(display.get()), title, process)) {
            std::printf("%lu\n", *window);
            return 0;
        }
        if (clock.elapsed() > timeoutMs) {
            std::fprintf(stderr, "no window named \"%s\" within %d ms\n", title.c_str(), timeoutMs);
            return 1;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

int Close(Window window) {
    const zelton::x11::Connection display;
    if (display.get() == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    if (!zelton::x11::SendClose(display.get(), window)) {
        std::fprintf(stderr, "cannot send to window %lu\n", window);
        return 1;
    }
    return 0;
}

// The window's picture; null while it is not shown.
QImage Grab(::Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return {};
    }
    return zelton::x11::Grab(display, window, attributes.width, attributes.height);
}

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
    const zelton::x11::Connection display;
    if (display.get() == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    // A window is drawn once its picture is not blank and no longer changes.
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer unchanged;
    QImage previous;
    while (clock.elapsed() <= timeoutMs) {
        const QImage now = Grab(display.get(), window);
        if (now.isNull() || IsBlank(now) || now != previous) {
            unchanged.start();
        } else if (unchanged.elapsed() >= kSettleMs) {
            if (!now.save(QString::fromStdString(file), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
            return 0;
        }
        previous = now;
        std::this_thread::sleep_for(kPollInterval);
    }
    std::fprintf(stderr, "window %lu was not drawn within %d ms\n", window, timeoutMs);
    return 1;
}

int Usage() {
    std::fprintf(stderr, "usage: zelton-window-tool find TITLE [TIMEOUT_MS [PID]]\n"
                         "       zelton-window-tool close WINDOW\n"
                         "       zelton-window-tool shot WINDOW FILE.png [TIMEOUT_MS]\n");
    return 2;
}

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
    auto timeoutAt = [&](std::size_t index) -> std::optional<int> {
        if (args.size() <= index) {
            return kDefaultTimeoutMs;
        }
        const auto value = Number(args[index].c_str());
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };
    if (args[0] == "find" && args.size() >= 2 && args.size() <= 4) {
        const auto timeout = timeoutAt(2);
        std::optional<long> process;
        if (args.size() == 4) {
            const auto number = Number(args[3].c_str());
            if (!number) {
                return Usage();
            }
            process = static_cast<long>(*number);
        }
        return timeout ? Find(args[1], *timeout, process) : Usage();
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
