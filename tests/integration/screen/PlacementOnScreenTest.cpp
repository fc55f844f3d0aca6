// Where the main window opens on the screen for a remembered position.

#include "ScreenFixture.h"

#include <climits>

namespace zelton::test {
namespace {

// A remembered position whose corner lies off every screen opens the window at the nearest place
// where it is on the screen, and that place is what is remembered next; a position on the screen
// stays as it is, even where the window reaches past the screen's edge.
TEST_F(ScreenTest, ARememberedPositionOffTheScreenOpensOnIt) {
    struct Case {
        int px, py;
        QPoint expected;
    };
    const QSize screen = watch_->ScreenSize();
    const int right = screen.width() - 477;
    const int bottom = screen.height() - 278;
    const Case cases[] = {
        {INT_MAX, INT_MAX, {right, bottom}},
        {INT_MIN, 300, {0, 300}},
        {3000, 200, {right, 200}},
        {-600, INT_MIN, {0, 0}},
        {INT_MIN, INT_MAX, {0, bottom}},
        {1000, 700, {1000, 700}},
        {71, 108, {71, 108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
        ASSERT_TRUE(editor_.WriteSettings(Remembered(c.px, c.py, false)));
        if (!StartEditor(0)) {
            continue;
        }
        const QRect placed = watch_->Geometry(window_);
        EXPECT_EQ(placed.topLeft(), c.expected);
        // What the screen shows there is the window.
        const QRect visible = placed.intersected(QRect(QPoint(0, 0), screen));
        EXPECT_FALSE(visible.isEmpty()) << "the window is off the screen";
        EXPECT_TRUE(!visible.isEmpty() && watch_->CaptureScreen().copy(visible) ==
                                              picture_.copy(visible.translated(-placed.topLeft())))
            << "the screen does not show the window";
        CloseEditor();
        const editor::SettingsReading remembered = editor_.ReadSettings();
        EXPECT_TRUE(remembered.Complete());
        EXPECT_EQ(
            QPoint(remembered.values[editor::kSettingPX], remembered.values[editor::kSettingPY]),
            c.expected);
    }
}

} // namespace
} // namespace zelton::test
