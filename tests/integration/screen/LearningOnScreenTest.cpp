// The MIDI input as the X server shows it: the activity light beside "In" while the keyboard
// plays and after, and a controller list waiting to learn, its italic words read back by OCR.

#include "ScreenFixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <thread>

namespace zelton::test {
namespace {

// The light's place on the MIDI page: 9 x 9 beside "In", in the "Devices" group.
const QRect kLight(5 + 24, 1 + 26 + 2, 9, 9);
// The field of ComboBox2 (CV0) in the "DAC" group.
const QRect kCv0Field(4 + 26, 92 + 33, 161, 21);

constexpr QRgb kLit = qRgb(0, 255, 0);
constexpr QRgb kDark = qRgb(0, 72, 0);
constexpr QRgb kPromptGround = qRgb(255, 255, 225);

// How many pixels of the light's middle have `colour`.
int MiddlePixels(const QImage& picture, const QRect& light, QRgb colour) {
    int count = 0;
    const QPoint middle = light.center();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            count += picture.pixel(middle + QPoint(dx, dy)) == colour ? 1 : 0;
        }
    }
    return count;
}

// The first look at the window that shows what `wanted` asks for; null when none did in time.
QImage CaptureWhen(ScreenWatch& watch, WindowId window, std::chrono::milliseconds timeout,
                   const std::function<bool(const QImage&)>& wanted) {
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        const QImage look = watch.Capture(window);
        if (!look.isNull() && wanted(look)) {
            return look;
        }
    }
    return {};
}

TEST_F(ScreenTest, TheInputLightFlashesWhileTheKeyboardPlays) {
    ASSERT_TRUE(StartEditor(0));
    ShowPage(QStringLiteral("MIDI"));
    const QRect light = OnPicture(origin_, kMidiContent, kLight, scale_);
    EXPECT_EQ(MiddlePixels(picture_, light, kDark), 9) << "dark before anything is played";

    // A note a period (85 ms), for a few seconds: the flashes join into one light.
    std::atomic<bool> playing{true};
    std::thread player([&] {
        for (int i = 0; i < 40 && playing; ++i) {
            (void)source_->Send(i % 2 == 0 ? "90 3C 64" : "80 3C 00", 10s);
        }
    });
    const QImage lit = CaptureWhen(*watch_, window_, 20s, [&](const QImage& look) {
        return MiddlePixels(look, light, kLit) == 9;
    });
    playing = false;
    player.join();
    ASSERT_FALSE(lit.isNull()) << "the light never showed lit";
    Save(lit, QStringLiteral("midi-input-light"));
    // Nothing else on the page took the light's colour.
    const QRect devices = OnPicture(origin_, kMidiContent, kMidiGroups[0].place, scale_);
    int elsewhere = 0;
    for (int y = devices.top(); y <= devices.bottom(); ++y) {
        for (int x = devices.left(); x <= devices.right(); ++x) {
            elsewhere += !light.contains(x, y) && lit.pixel(x, y) == kLit ? 1 : 0;
        }
    }
    EXPECT_EQ(elsewhere, 0);

    // Once the keyboard is silent it goes dark again.
    const QImage dark = CaptureWhen(*watch_, window_, 10s, [&](const QImage& look) {
        return MiddlePixels(look, light, kDark) == 9;
    });
    EXPECT_FALSE(dark.isNull()) << "the light stayed lit";
    CloseEditor();
}

TEST_F(ScreenTest, AnArmedListShowsThatItWaitsInItalics) {
    ASSERT_TRUE(StartEditor(0));
    const QRect field = OnPicture(origin_, kConfigContent, kCv0Field, scale_);
    // A right click on the field opens its menu there; its first entry lies just below and to the
    // right of the pointer.
    ASSERT_TRUE(watch_->Click(window_, field.center(), 3));
    QThread::msleep(500);
    const QImage screen = watch_->CaptureScreen();
    Save(screen, QStringLiteral("learn-menu"));
    const QPoint entry =
        field.center() + QPoint(static_cast<int>(30 * scale_), static_cast<int>(10 * scale_));
    ASSERT_TRUE(watch_->Click(window_, entry));
    const QImage before = picture_;
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, before);
    ASSERT_FALSE(picture_.isNull()) << "the list did not change its look";
    Save(picture_, QStringLiteral("learn-armed"));

    // The field without its frame and arrow, covered by the pale ground of the waiting words.
    const int frame = static_cast<int>(3 * scale_);
    const QRect text = field.adjusted(frame, frame, -frame - static_cast<int>(20 * scale_), -frame);
    const QImage shown = picture_.copy(text);
    int ground = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            ground += shown.pixel(x, y) == kPromptGround ? 1 : 0;
        }
    }
    EXPECT_GT(ground, shown.width() * shown.height() / 2) << "no waiting ground in the field";
    const QStringList read = ReadTexts(shown);
    EXPECT_TRUE(AnyReads(
        read,
        [](const QString& text) { return text.startsWith(QStringLiteral("Move a controller")); }))
        << "the field reads " << Readings(read);

    // The keyboard moves a controller: the list shows it and the waiting words go.
    ASSERT_TRUE(source_->Send("B2 4A 0A", 10s).has_value());
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, picture_);
    ASSERT_FALSE(picture_.isNull());
    Save(picture_, QStringLiteral("learn-learnt"));
    const QStringList learnt = ReadTexts(picture_.copy(text));
    EXPECT_TRUE(AnyReads(learnt,
                         [](const QString& text) {
                             return ShowsFromFirstLetter(text, QStringLiteral("Sound Brightness"),
                                                         12);
                         }))
        << "the field reads " << Readings(learnt);
    CloseEditor();
}

} // namespace
} // namespace zelton::test
