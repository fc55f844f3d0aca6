// What a person sees of the real editor program on a real X server (Xvfb), with a JACK server as
// the MIDI system: the pixels of every window are read back from the X server and judged, and
// texts are read by OCR. The captures of each window state are saved as PNG files in the build
// folder.
//
// The JACK server here runs 85 ms periods: a message counts as sent once a process cycle has
// passed it, so a bulk send takes seconds and each step of its progress window stays on the
// screen long enough to be looked at.

#include "EditorRun.h"
#include "JackTestSupport.h"
#include "Ocr.h"
#include "ScreenReading.h"
#include "ScreenWatch.h"
#include "Xvfb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>
#include <unistd.h>

namespace zelton::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kWindowTimeout = 60s; // the sanitizers make the start slow
constexpr auto kDrawTimeout = 20s;
constexpr auto kSendTimeout = 60s;
const std::string kMainTitle = "ZLETON-v3.04";
const std::string kProgressTitle = "Send To MIDI ";
const std::string kChannelTitle = "Change MIDI Channel ";
// JACK clients with names longer than the device lists are wide (JACK allows 63 letters).
const QString kConverterName = QStringLiteral("ZELTON MIDI-to-CV converter in the studio rack");
const QString kKeyboardName = QStringLiteral("Master keyboard in the control room by the window");
constexpr int kPresetSize = 17;

// The layout's places, in logical pixels: tool-bar buttons (left edges, 25 x 25 at y = 1 in the
// tool bar at the top of the Config page), and the group boxes of the content panels (the Config
// page's starts below the 27-pixel tool bar, the MIDI page's fills its page).
constexpr int kSpeedButtonSize = 25;
constexpr int kSendAllButton = 101;
constexpr int kChannelButton = 151;
constexpr int kPreset2Button = 257;
const QPoint kConfigContent(0, 27);
const QPoint kMidiContent(0, 0);
struct GroupBox {
    const char* name;
    QRect place;
};
const std::vector<GroupBox> kConfigGroups = {
    {"Master", {4, 4, 109, 85}},     {"MIDI Clock", {116, 4, 109, 85}},
    {"Triggers", {228, 5, 105, 84}}, {"(no caption)", {336, 4, 129, 85}},
    {"DAC", {4, 92, 257, 125}},      {"Gate", {264, 92, 201, 125}},
};
const std::vector<GroupBox> kMidiGroups = {
    {"Devices", {5, 1, 328, 112}},
    {"KTZ2 Control", {336, 1, 129, 112}},
    {"Firmware v3.x", {6, 116, 185, 129}},
};

// Controller names as the lists show them, by controller number.
const std::map<int, QString> kControllerNames = {
    {1, "Modulation Wheel (coarse)"},
    {2, "Breath controller (coarse)"},
    {5, "Portamento Time (coarse)"},
    {12, "Effect Control 1 (coarse)"},
    {16, "General Purpose Slider 1"},
    {44, "Effect Control 1 (fine)"},
    {66, "Sustenuto Pedal (on/off)"},
    {80, "General Purpose Button 1 (on/off)"},
    {97, "Data Button decrement "},
    {98, "Non-registered Parameter (fine)"},
    {99, "Non-registered Parameter (coarse)"},
    {100, "Registered Parameter (fine)"},
    {101, "Registered Parameter (coarse)"},
    {122, "Local Keyboard (on/off)"},
};

// A preset: channel 1, note 60, the eight controllers given, threshold 12, divider 24, duration
// 1, Mono with every Cc switch on (so every list is enabled), every trigger mode, velocity and
// pitch bend on CV1 to CV3, and 5 V on every CV.
Bytes Preset(const std::array<int, 8>& controllers) {
    Bytes bytes = {0, 60};
    bytes.insert(bytes.end(), controllers.begin(), controllers.end());
    bytes.insert(bytes.end(), {12, 24, 1, 0x0F, 0x1F, 0xEE, 0x0F});
    return bytes;
}
const std::array<int, 8> kFirstControllers = {1, 2, 99, 5, 98, 100, 101, 99};
const std::array<int, 8> kSecondControllers = {80, 66, 16, 100, 12, 44, 97, 122};

QByteArray PresetFile(const Bytes& first, const Bytes& second) {
    QByteArray file;
    for (const Bytes* preset : {&first, &second, &first, &first}) {
        file.append(reinterpret_cast<const char*>(preset->data()),
                    static_cast<qsizetype>(preset->size()));
    }
    return file;
}

// The settings of a user who has sent before: real-time sending on, the first devices, PIC 16F876.
editor::SettingValues Remembered(int px, int py, bool realTime) {
    return {px, py, realTime ? 1 : 0, 0, 1, 2, 0, 0, 0};
}

Bytes Parameter(int parameter, int value) {
    return {0xF0,
            0x70,
            0x7D,
            0x00,
            static_cast<std::uint8_t>(parameter),
            static_cast<std::uint8_t>(value >> 4),
            static_cast<std::uint8_t>(value & 0x0F),
            0xF7};
}

std::vector<Bytes> BulkSend(const Bytes& preset) {
    std::vector<Bytes> messages;
    for (int i = 0; i < kPresetSize; ++i) {
        messages.push_back(Parameter(35 + i, preset[static_cast<std::size_t>(i)]));
    }
    return messages;
}

// True when every message of `arrived` is in `sent`, in the same order.
bool InOrderWithin(const std::vector<Bytes>& arrived, const std::vector<Bytes>& sent) {
    std::size_t next = 0;
    for (const Bytes& message : arrived) {
        while (next < sent.size() && sent[next] != message) {
            ++next;
        }
        if (next == sent.size()) {
            return false;
        }
        ++next;
    }
    return true;
}

QString Screenshot(const QString& name) {
    QDir().mkpath(QStringLiteral(ZELTON_SCREENSHOT_DIR));
    return QDir(QStringLiteral(ZELTON_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
}

void Save(const QImage& picture, const QString& name) {
    EXPECT_TRUE(picture.save(Screenshot(name))) << name.toStdString();
}

QPoint Centre(QPoint origin, QPoint offset, int left, int top, int size, double scale) {
    return OnPicture(origin, offset, QRect(left, top, size, size), scale).center();
}

std::string Places(const std::vector<QRect>& rectangles) {
    std::string text;
    for (const QRect& r : rectangles) {
        text += " (" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " +
                std::to_string(r.width()) + " x " + std::to_string(r.height());
    }
    return text;
}

// True when tesseract read `wanted` at some magnification.
bool AnyReads(const QStringList& readings, const std::function<bool(const QString&)>& wanted) {
    return std::any_of(readings.begin(), readings.end(), wanted);
}

std::string Readings(const QStringList& readings) {
    return "\"" + readings.join(QStringLiteral("\" | \"")).toStdString() + "\"";
}

bool HasWord(const std::vector<Word>& words, const QString& text) {
    return std::any_of(words.begin(), words.end(),
                       [&](const Word& word) { return word.text == text; });
}

QString WordList(const std::vector<Word>& words) {
    QStringList texts;
    for (const Word& word : words) {
        texts << word.text;
    }
    return texts.join(QLatin1Char('|'));
}

// The program under test: the one built here, or the one ZELTON_SCREEN_TEST_EDITOR names (to see
// how an earlier build of the program fares).
QString EditorProgram() {
    const QString other = qEnvironmentVariable("ZELTON_SCREEN_TEST_EDITOR");
    return other.isEmpty() ? QStringLiteral(ZELTON_EDITOR_PROGRAM) : other;
}

// A JACK server of the test's own with long periods, started and stopped with the fixture's
// scripts; the editor, the sink and the source find it through JACK_DEFAULT_SERVER.
class SlowJackServer {
public:
    SlowJackServer() : name_(QStringLiteral("zelton-screen-%1").arg(::getpid())) {
        qputenv("JACK_DEFAULT_SERVER", name_.toLocal8Bit());
        qputenv("JACK_NO_START_SERVER", "1");
        started_ = QProcess::execute(QStringLiteral(ZELTON_JACK_START_SCRIPT),
                                     {name_, state_.path(), QStringLiteral("48000"),
                                      QStringLiteral("4096")}) == 0;
    }
    ~SlowJackServer() {
        QProcess::execute(QStringLiteral(ZELTON_JACK_STOP_SCRIPT), {state_.path()});
    }
    SlowJackServer(const SlowJackServer&) = delete;
    SlowJackServer& operator=(const SlowJackServer&) = delete;

    [[nodiscard]] bool Started() const { return started_; }

private:
    QString name_;
    QTemporaryDir state_;
    bool started_ = false;
};

SlowJackServer* server = nullptr;

class ScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new SlowJackServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->Started()) << "the JACK server did not start";
        ASSERT_FALSE(xvfb_.Display().isEmpty()) << "Xvfb did not start";
        watch_ = std::make_unique<ScreenWatch>(xvfb_.Display());
        ASSERT_TRUE(watch_->IsReady()) << "no Composite or XTest on the X server";
        // A keyboard, with a name longer than the device lists are wide.
        source_ = std::make_unique<JackSource>(ZELTON_JACK_SOURCE_PROGRAM, kKeyboardName);
        ASSERT_TRUE(source_->Start(20s));
        ASSERT_TRUE(editor_.IsReady());
        ASSERT_TRUE(editor_.WritePresets(
            PresetFile(Preset(kFirstControllers), Preset(kSecondControllers))));
    }

    void TearDown() override {
        if (window_ != 0) {
            (void)watch_->Close(window_);
            (void)editor_.WaitForEnd(20s);
        }
    }

    // Starts the editor, with the converter (a sink recording `sinkCount` events, 0: any number)
    // as its only output device. True once its main window is drawn.
    [[nodiscard]] bool StartEditor(int sinkCount, const QStringList& environment = {}) {
        sink_ = std::make_unique<JackSink>(ZELTON_JACK_SINK_PROGRAM, kConverterName);
        if (!sink_->Start(sinkCount, 20s) || !editor_.Start(xvfb_.Display(), environment)) {
            ADD_FAILURE() << "the sink or the editor did not start";
            return false;
        }
        const QDeadlineTimer deadline(kWindowTimeout);
        std::optional<WindowId> window;
        while (!window && editor_.IsRunning() && !deadline.hasExpired()) {
            window = watch_->WaitForWindow(kMainTitle, 500ms);
        }
        if (!window) {
            ADD_FAILURE() << (editor_.IsRunning() ? "the main window did not show"
                                                  : "the editor ended before its window showed");
            editor_.Kill();
            return false;
        }
        window_ = *window;
        picture_ = watch_->CaptureDrawn(window_, kDrawTimeout);
        const auto origin = FindPageOrigin(picture_, scale_);
        if (picture_.isNull() || !origin) {
            Save(picture_, QStringLiteral("not-drawn"));
            ADD_FAILURE() << "the main window was not drawn with its Config page";
            return false;
        }
        origin_ = *origin;
        return true;
    }

    void CloseEditor() {
        ASSERT_TRUE(watch_->Close(window_));
        window_ = 0;
        ASSERT_TRUE(editor_.WaitForEnd(30s)) << "the editor did not end after its close";
        EXPECT_TRUE(editor_.EndedWell());
    }

    void ClickToolbarButton(int left) {
        ASSERT_TRUE(
            watch_->Click(window_, Centre(origin_, {0, 0}, left, 1, kSpeedButtonSize, scale_)));
    }

    // Clicks the tab named `caption` and returns once its page is drawn.
    void ShowPage(const QString& caption) {
        const QRect tabs(0, 0, picture_.width(), origin_.y());
        const auto tab = FindWord(picture_.copy(tabs), caption);
        ASSERT_TRUE(tab.has_value()) << "no tab " << caption.toStdString();
        ASSERT_TRUE(watch_->Click(window_, tab->center()));
        picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, picture_);
        ASSERT_FALSE(picture_.isNull()) << "the page " << caption.toStdString() << " did not show";
    }

    Xvfb xvfb_;
    std::unique_ptr<ScreenWatch> watch_;
    std::unique_ptr<JackSink> sink_;
    std::unique_ptr<JackSource> source_;
    EditorRun editor_{EditorProgram()};
    double scale_ = 1.0;
    WindowId window_ = 0;
    QImage picture_;
    QPoint origin_;
};

// During a bulk send the progress window shows its gauge from 0 %, growing with each message,
// and 100 % before it hides. The send takes no user input meanwhile: a preset button clicked
// while the window shows acts only once the send has ended.
TEST_F(ScreenTest, TheProgressWindowIsPaintedThroughoutABulkSend) {
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, true)));
    // The patch-bay set-up, the send of preset 1, then the send of preset 2 that the click asks.
    ASSERT_TRUE(StartEditor(2 + 2 * kPresetSize));

    watch_->WatchWindows();
    ClickToolbarButton(kSendAllButton);
    const ShownWindow shown = watch_->RecordShown(kProgressTitle, kSendTimeout, [&](WindowId) {
        EXPECT_TRUE(watch_->Click(
            window_, Centre(origin_, {0, 0}, kPreset2Button, 1, kSpeedButtonSize, scale_)));
    });
    ASSERT_NE(shown.window, 0U) << "the progress window did not show";
    ASSERT_TRUE(shown.hidden) << "the progress window did not hide";

    // Until the window system has shown the window, nothing of it is drawn; from then on every
    // picture is the gauge.
    std::vector<int> percents;
    std::vector<QImage> texts;
    QImage midway;
    bool painted = false;
    for (const QImage& picture : shown.pictures) {
        const GaugeReading gauge = ReadGauge(picture);
        if (!gauge.fault.isEmpty()) {
            EXPECT_FALSE(painted) << "after the gauge showed: " << gauge.fault.toStdString();
            continue;
        }
        painted = true;
        if (percents.empty() || percents.back() != gauge.percent) {
            percents.push_back(gauge.percent);
            texts.push_back(gauge.text);
        }
        if (gauge.percent <= 52) {
            midway = picture;
        }
    }
    const GaugeReading last = ReadGauge(shown.last);
    std::string seen;
    for (int percent : percents) {
        seen += std::to_string(percent) + "% ";
    }
    ASSERT_TRUE(painted) << "no picture of the window showed the gauge (" << shown.pictures.size()
                         << " pictures; the last: "
                         << ReadGauge(shown.pictures.back()).fault.toStdString() << ")";
    EXPECT_EQ(percents.front(), 0) << "steps seen: " << seen;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << seen;
    // Each step stays at least one 85 ms cycle of the server: a busy machine may hide a few.
    EXPECT_GE(percents.size(), 10U) << "steps seen: " << seen;
    EXPECT_TRUE(last.fault.isEmpty()) << "when hidden: " << last.fault.toStdString();
    EXPECT_EQ(last.percent, 100) << "the last picture before the window hid";
    // The percentage written over the bar says what the bar shows.
    const QString digits = QStringLiteral("0123456789%");
    for (std::size_t i = 0; i < percents.size(); ++i) {
        const QString expected = QString::number(percents[i]) + QLatin1Char('%');
        const QStringList read = ReadTexts(texts[i], TextLayout::Line, digits);
        EXPECT_TRUE(AnyReads(read, [&](const QString& text) { return text == expected; }))
            << expected.toStdString() << " reads " << Readings(read);
    }
    if (last.fault.isEmpty()) {
        const QStringList read = ReadTexts(last.text, TextLayout::Line, digits);
        EXPECT_TRUE(AnyReads(read, [](const QString& text) { return text == "100%"; }))
            << "100% reads " << Readings(read);
    }
    if (!midway.isNull()) {
        Save(midway, QStringLiteral("progress"));
    }

    // On the wire: the set-up, all of preset 1, then all of preset 2: the click waited.
    const SinkReport report = sink_->Finish(kSendTimeout);
    std::vector<Bytes> expected = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};
    for (const Bytes& message : BulkSend(Preset(kFirstControllers))) {
        expected.push_back(message);
    }
    for (const Bytes& message : BulkSend(Preset(kSecondControllers))) {
        expected.push_back(message);
    }
    std::vector<Bytes> arrived;
    for (const SinkArrival& arrival : report.arrivals) {
        arrived.push_back(arrival.bytes);
    }
    if (report.xruns == 0 || arrived == expected) {
        EXPECT_EQ(arrived, expected) << report.errors;
    } else {
        // A server running late may drop an event; it never reorders them.
        std::printf("excused: the JACK server reported %u xruns and %zu of %zu events arrived\n",
                    report.xruns, arrived.size(), expected.size());
        EXPECT_TRUE(InOrderWithin(arrived, expected));
    }
    CloseEditor();
}

// Every list shows its entry from the first letter: the controller lists after the start and
// after a recall, the clock presets, and both device lists.
TEST_F(ScreenTest, ListsShowTheirEntriesFromTheFirstLetter) {
    ASSERT_TRUE(StartEditor(0));
    auto check = [&](const std::array<int, 8>& controllers, const char* when) {
        const QRect dac = OnPicture(origin_, kConfigContent, kConfigGroups[4].place, scale_);
        const QRect gate = OnPicture(origin_, kConfigContent, kConfigGroups[5].place, scale_);
        std::vector<QRect> cv;
        std::vector<QRect> gates;
        for (const QRect& field : WhiteFields(picture_, QSize(100, 14))) {
            if (dac.contains(field)) {
                cv.push_back(field);
            } else if (gate.contains(field)) {
                gates.push_back(field);
            }
        }
        ASSERT_EQ(cv.size(), 4U) << when;
        ASSERT_EQ(gates.size(), 4U) << when;
        for (std::size_t i = 0; i < 8; ++i) {
            const QRect field = i < 4 ? cv[i] : gates[i - 4];
            const QString expected = NormalisedText(kControllerNames.at(controllers[i]));
            const QStringList read = ReadTexts(picture_.copy(field));
            EXPECT_TRUE(AnyReads(
                read,
                [&](const QString& text) { return ShowsFromFirstLetter(text, expected, 12); }))
                << when << ", list " << i << " reads " << Readings(read) << " for \""
                << expected.toStdString() << "\"";
        }
    };
    check(kFirstControllers, "after the start");
    const QRect clock = OnPicture(origin_, kConfigContent, kConfigGroups[1].place, scale_);
    for (const QRect& field : WhiteFields(picture_, QSize(40, 14))) {
        if (clock.contains(field)) {
            const QStringList read = ReadTexts(picture_.copy(field));
            EXPECT_TRUE(AnyReads(read, [](const QString& text) { return text == "4 Bpm"; }))
                << "the clock presets read " << Readings(read);
        }
    }
    Save(picture_, QStringLiteral("config"));

    const QImage before = picture_;
    ClickToolbarButton(kPreset2Button);
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, before);
    ASSERT_FALSE(picture_.isNull()) << "preset 2 did not show";
    check(kSecondControllers, "after the recall of preset 2");

    ShowPage(QStringLiteral("MIDI"));
    Save(picture_, QStringLiteral("midi"));
    const std::vector<QRect> devices = WhiteFields(picture_, QSize(200, 14));
    ASSERT_EQ(devices.size(), 2U) << Places(devices);
    const std::pair<QString, std::string> lists[] = {{QStringLiteral("In"), source_->PortName()},
                                                     {QStringLiteral("Out"), sink_->PortName()}};
    for (std::size_t i = 0; i < 2; ++i) {
        const QStringList read = ReadTexts(picture_.copy(devices[i]));
        const QString expected = QString::fromStdString(lists[i].second);
        EXPECT_TRUE(AnyReads(
            read, [&](const QString& text) { return ShowsFromFirstLetter(text, expected, 20); }))
            << lists[i].first.toStdString() << " reads " << Readings(read) << " for \""
            << expected.toStdString() << "\"";
    }
    CloseEditor();
}

// The scale factor of the display: 100 %, 150 % and 200 %.
class AtScale : public ScreenTest, public ::testing::WithParamInterface<double> {
protected:
    [[nodiscard]] bool StartScaled() {
        scale_ = GetParam();
        return StartEditor(0, {QStringLiteral("QT_SCALE_FACTOR=") + QString::number(scale_)});
    }
};

// No frame line of a group box runs through a heading, a value frame or any other control, on
// either page; the column headings are there to read.
TEST_P(AtScale, FrameLinesCrossNothing) {
    ASSERT_TRUE(StartScaled());
    for (const GroupBox& group : kConfigGroups) {
        const QRect box = OnPicture(origin_, kConfigContent, group.place, scale_);
        const QStringList breaks = FrameBreaks(picture_, box, scale_);
        EXPECT_TRUE(breaks.isEmpty()) << group.name << ":\n"
                                      << breaks.join(QLatin1Char('\n')).toStdString();
    }
    // The column headings: the words below the caption and above the first row, left to right,
    // read with the blanks left out ("PB VL " may read as one word or two).
    const std::pair<std::size_t, QString> headings[] = {{4, QStringLiteral("CcPBVL5V")},
                                                        {5, QStringLiteral("Trig")}};
    for (const auto& [group, expected] : headings) {
        const QRect box = OnPicture(origin_, kConfigContent, kConfigGroups[group].place, scale_);
        QStringList read;
        for (int magnification : kMagnifications) {
            std::vector<Word> words = ReadWords(picture_.copy(box), magnification);
            std::erase_if(words, [&](const Word& word) {
                return word.box.top() < 14 * scale_ || word.box.top() > 32 * scale_;
            });
            std::sort(words.begin(), words.end(),
                      [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
            QString line;
            for (const Word& word : words) {
                line += word.text;
            }
            read << line;
        }
        EXPECT_TRUE(AnyReads(read, [&](const QString& text) { return text == expected; }))
            << kConfigGroups[group].name << " reads " << Readings(read);
    }
    Save(picture_, QStringLiteral("config-%1").arg(scale_ * 100));

    ShowPage(QStringLiteral("MIDI"));
    for (const GroupBox& group : kMidiGroups) {
        const QRect box = OnPicture(origin_, kMidiContent, group.place, scale_);
        const QStringList breaks = FrameBreaks(picture_, box, scale_);
        EXPECT_TRUE(breaks.isEmpty()) << group.name << ":\n"
                                      << breaks.join(QLatin1Char('\n')).toStdString();
    }
    Save(picture_, QStringLiteral("midi-%1").arg(scale_ * 100));
    CloseEditor();
}

// Each toggle panel: its colour inside a lowered bevel, whole on every side, in the screen's
// pixels: the red 5 V panels, the blue velocity and the green pitch-bend panels.
TEST_P(AtScale, ToggleBevelsAreWhole) {
    ASSERT_TRUE(StartScaled());
    const QRect content = OnPicture(origin_, kConfigContent, QRect(0, 0, 469, 223), scale_);
    const QImage page = picture_.copy(content);
    const std::tuple<const char*, QRgb, int> columns[] = {{"5V", qRgb(255, 0, 0), 4},
                                                          {"velocity", qRgb(0, 0, 255), 3},
                                                          {"pitch bend", qRgb(0, 128, 0), 3}};
    for (const auto& [column, colour, count] : columns) {
        const QStringList faults = BevelFaults(page, colour, count, scale_);
        EXPECT_TRUE(faults.isEmpty()) << column << ":\n"
                                      << faults.join(QLatin1Char('\n')).toStdString();
    }
    CloseEditor();
}

INSTANTIATE_TEST_SUITE_P(Display, AtScale, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 100));
                         });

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

// The pages and dialogs as a person sees them; the captures are kept for the README.
TEST_F(ScreenTest, EveryWindowShowsItsTexts) {
    ASSERT_TRUE(StartEditor(0));
    const auto expectWords = [](const QImage& picture, const QStringList& words,
                                const char* where) {
        const std::vector<Word> read = ReadAllWords(picture);
        for (const QString& word : words) {
            EXPECT_TRUE(HasWord(read, word)) << where << ": no \"" << word.toStdString() << "\" in "
                                             << WordList(read).toStdString();
        }
    };
    expectWords(picture_, {"Config", "MIDI", "Master", "Clock", "Triggers", "DAC", "Gate"},
                "Config page");
    ShowPage(QStringLiteral("MIDI"));
    expectWords(picture_, {"Devices", "KTZ2", "Control", "Firmware", "v3.x", "Merge", "Startup"},
                "MIDI page");
    ShowPage(QStringLiteral("About..."));
    const int credit = 16;
    expectWords(picture_.copy(0, picture_.height() - 4 - credit, picture_.width(), credit),
                {"v3.04"}, "About page");
    Save(picture_, QStringLiteral("about"));

    ShowPage(QStringLiteral("Config"));
    ClickToolbarButton(kChannelButton);
    const auto dialog = watch_->WaitForWindow(kChannelTitle, kDrawTimeout);
    ASSERT_TRUE(dialog.has_value()) << "the channel dialog did not show";
    const QImage channel = watch_->CaptureDrawn(*dialog, kDrawTimeout);
    ASSERT_FALSE(channel.isNull());
    expectWords(channel, {"Actual", "New", "Cancel", "Ok"}, "channel dialog");
    Save(channel, QStringLiteral("channel"));
    ASSERT_TRUE(watch_->Close(*dialog));
    CloseEditor();
}

} // namespace
} // namespace zelton::test
