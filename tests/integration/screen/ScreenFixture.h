#pragma once
// The real editor program on a real X server (Xvfb), with a JACK server as the MIDI system, for
// tests that judge what a person sees: the pixels of every window read back from the X server
// and texts read by OCR. The captures of each window state are saved as PNG files in the build
// folder's screenshots/.
//
// The JACK server here runs 85 ms periods: a message counts as sent once a process cycle has
// passed it, so a bulk send takes seconds and each step of its progress window stays on the
// screen long enough to be looked at.

#include "EditorRun.h"
#include "JackTestSupport.h"
#include "Ocr.h"
#include "ScreenReading.h"
#include "ScreenWatch.h"
#include "XvfbServer.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Points as the failure messages show them.
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace zelton::test {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

inline constexpr auto kWindowTimeout = 60s; // the sanitizers make the start slow
inline constexpr auto kDrawTimeout = 20s;
inline constexpr auto kSendTimeout = 60s;
inline const std::string kMainTitle = "ZLETON-v3.04";
inline const std::string kProgressTitle = "Send To MIDI ";
inline const std::string kChannelTitle = "Change MIDI Channel ";
inline constexpr int kPresetSize = 17;

// The layout's places, in logical pixels: tool-bar buttons (left edges, 25 x 25 at y = 1 in the
// tool bar at the top of the Config page), and the group boxes of the content panels (the Config
// page's starts below the 27-pixel tool bar, the MIDI page's fills its page).
inline constexpr int kSpeedButtonSize = 25;
inline constexpr int kSendAllButton = 101;
inline constexpr int kChannelButton = 151;
inline constexpr int kPreset2Button = 257;
inline const QPoint kConfigContent(0, 27);
inline const QPoint kMidiContent(0, 0);
struct GroupBox {
    const char* name;
    QRect place;
};
inline const std::vector<GroupBox> kConfigGroups = {
    {"Master", {4, 4, 109, 85}},     {"MIDI Clock", {116, 4, 109, 85}},
    {"Triggers", {228, 5, 105, 84}}, {"(no caption)", {336, 4, 129, 85}},
    {"DAC", {4, 92, 257, 125}},      {"Gate", {264, 92, 201, 125}},
};
inline constexpr std::size_t kClockGroup = 1;
inline constexpr std::size_t kDacGroup = 4;
inline constexpr std::size_t kGateGroup = 5;
inline const std::vector<GroupBox> kMidiGroups = {
    {"Devices", {5, 1, 328, 112}},
    {"KTZ2 Control", {336, 1, 129, 112}},
    {"Firmware v3.x", {6, 116, 185, 129}},
};

// JACK clients with names longer than the device lists are wide (JACK allows 63 letters).
inline const QString kConverterName =
    QStringLiteral("ZELTON MIDI-to-CV converter in the studio rack");
inline const QString kKeyboardName =
    QStringLiteral("Master keyboard in the control room by the window");

// Controller names as the lists show them, by controller number.
extern const std::map<int, QString> kControllerNames;
// The controllers of CV0..CV3 and GATE0..GATE3 in presets 1 and 2 of the preset file: long names.
inline constexpr std::array<int, 8> kFirstControllers = {1, 2, 99, 5, 98, 100, 101, 99};
inline constexpr std::array<int, 8> kSecondControllers = {80, 66, 16, 100, 12, 44, 97, 122};

// A preset with the eight controllers given (see the .cpp for the rest).
[[nodiscard]] Bytes Preset(const std::array<int, 8>& controllers);
// The settings of a user who has used the editor before: the first devices, PIC 16F876.
[[nodiscard]] editor::SettingValues Remembered(int px, int py, bool realTime);
// The 17 messages of a bulk send of `preset`, on channel 1.
[[nodiscard]] std::vector<Bytes> BulkSend(const Bytes& preset);

// The presets file a test's editor starts with: 1 and 2 with long controller names, 3 and 4 as 1.
[[nodiscard]] QByteArray PresetFile();

// Keeps `picture` in the build folder's screenshots/ as NAME.png.
void Save(const QImage& picture, const QString& name);
// True when tesseract read `wanted` at some magnification; Readings names what it read.
[[nodiscard]] bool AnyReads(const QStringList& readings,
                            const std::function<bool(const QString&)>& wanted);
[[nodiscard]] std::string Readings(const QStringList& readings);
[[nodiscard]] std::string Places(const std::vector<QRect>& rectangles);

// The program under test: the one built here, or the one ZELTON_SCREEN_TEST_EDITOR names (to see
// how an earlier build of the program fares).
[[nodiscard]] QString EditorProgram();

class ScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the editor, with the converter (a sink recording `sinkCount` events, 0: any number)
    // as its only output device. True once its main window is drawn.
    [[nodiscard]] bool StartEditor(int sinkCount, const QStringList& environment = {});
    // Closes the main window as the title bar's button does; the editor must end well.
    void CloseEditor();
    void ClickToolbarButton(int left);
    // Clicks the tab named `caption` and returns once its page is drawn.
    void ShowPage(const QString& caption);

    XvfbServer xvfb_;
    std::unique_ptr<ScreenWatch> watch_;
    std::unique_ptr<JackSink> sink_;
    std::unique_ptr<JackSource> source_;
    EditorRun editor_{EditorProgram()};
    double scale_ = 1.0;
    WindowId window_ = 0;
    QImage picture_; // the main window as last seen
    QPoint origin_;  // the top-left corner of its pages in the picture
};

} // namespace zelton::test
