/*
 * Checks that TActivityLight starts dark, and that a burst of Flash calls lights it once and
 * darkens it once about 100 ms after the last call. A PaintProbe counts repaints, and grabs of the
 * widget read the colour at its centre. The probe is attached only after the window is exposed and
 * its events handled, so paints from showing it are not counted.
 */
#include "controls/ActivityLight.h"

#include "PaintProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using zelton::controls::TActivityLight;
using namespace std::chrono_literals;

namespace {

class ActivityLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(60, 40);
        light_ = new TActivityLight(&window_);
        light_->move(10, 10);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QApplication::processEvents();
        probe_ = std::make_unique<PaintProbe>(light_);
    }
    [[nodiscard]] QRgb Centre() {
        const QImage picture = light_->grab().toImage();
        // The centre pixel lies inside the light whatever is drawn at its edges.
        return picture.pixel(picture.width() / 2, picture.height() / 2);
    }

    QWidget window_;
    TActivityLight* light_ = nullptr;
    std::unique_ptr<PaintProbe> probe_;
};

TEST_F(ActivityLightTest, DarkUntilSomethingComes) {
    EXPECT_FALSE(light_->IsLit());
    EXPECT_EQ(light_->size(), QSize(TActivityLight::kDiameter, TActivityLight::kDiameter));
    EXPECT_EQ(light_->FlashTime(), 100ms);
    EXPECT_EQ(Centre(), TActivityLight::kDarkColour.rgb());
}

// A thousand messages in a row are one flash: lit once, dark once, about 100 ms after the last.
TEST_F(ActivityLightTest, AFlashCostsOneRepaintToLightAndOneToGoDarkWhateverTheRate) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 1000; ++i) {
        light_->Flash();
    }
    EXPECT_TRUE(light_->IsLit());
    EXPECT_EQ(Centre(), TActivityLight::kLitColour.rgb());
    // The count starts after the light is seen lit; 1 after 20 ms is the single queued repaint for
    // all thousand calls.
    probe_->Reset();
    QTest::qWait(20);
    EXPECT_EQ(probe_->Count(), 1);
    light_->Flash(); // still coming 20 ms later: the flash goes on, no repaint
    const qint64 last = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !light_->IsLit(); }, 5000));
    // Dark at least 95 ms after the late Flash, with 5 ms allowed for timer slack, shows that the
    // late call restarted the 100 ms.
    EXPECT_GE(clock.elapsed() - last, 100 - 5);
    QApplication::processEvents();
    // Two repaints since Reset: the one that lit the light and the one that darkened it.
    EXPECT_EQ(probe_->Count(), 2);
    EXPECT_EQ(Centre(), TActivityLight::kDarkColour.rgb());

    light_->Flash(); // the next flash lights again
    EXPECT_TRUE(light_->IsLit());
}

} // namespace
