// Where the main window opens for a remembered position: on a screen as remembered, off every
// screen at the nearest place on the nearest screen, for any pair of 32-bit numbers.

#include "editor/widgets/WindowPlacement.h"

#include <climits>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

const QSize kWindow(477, 278);

struct Case {
    const char* what;
    std::vector<QRect> areas;
    int x, y;
    QPoint expected;
    QSize frame = kWindow;
};

TEST(WindowPlacement, OnAScreenAsRememberedOtherwiseOnTheNearestScreen) {
    const std::vector<QRect> one = {{0, 0, 1024, 768}};
    // A wide screen and a smaller one to its right, their tops level.
    const std::vector<QRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    const Case cases[] = {
        {"the layout's place", one, 71, 108, {71, 108}},
        {"the corner on the screen, the window reaching past it", one, 1023, 767, {1023, 767}},
        {"just off the right edge", one, 1024, 100, {547, 100}},
        {"just off the left edge", one, -1, 0, {0, 0}},
        {"the largest numbers", one, INT_MAX, INT_MAX, {547, 490}},
        {"the smallest numbers", one, INT_MIN, INT_MIN, {0, 0}},
        {"smallest and largest", one, INT_MIN, INT_MAX, {0, 490}},
        {"largest and smallest", one, INT_MAX, INT_MIN, {547, 0}},
        {"on the second screen", two, 3000, 900, {3000, 900}},
        {"below the second screen", two, 2500, 1030, {2500, 746}},
        {"above the second screen", two, 1950, -50, {1950, 0}},
        {"below the first screen", two, 100, 1100, {100, 762}},
        {"far right of both", two, INT_MAX, 10, {2723, 10}},
        {"a window larger than the screen", {{0, 0, 300, 200}}, 500, 500, {0, 0}},
        {"a screen that does not start at 0", {{-1280, 200, 1280, 800}}, 0, 0, {-477, 200}},
        {"no screen known", {}, INT_MAX, -5, {1 << 24, -5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceOnScreens(c.x, c.y, c.frame, c.areas), c.expected) << c.what;
    }
}

} // namespace
} // namespace zelton::editor
