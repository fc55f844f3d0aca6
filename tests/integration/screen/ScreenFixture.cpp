/*
 * Holds the shared parts of the screen tests: the presets the editor starts with, the bulk sends
 * they should produce, text helpers for OCR failure messages, and the ScreenTest fixture. The
 * suite starts one JACK server for all its tests. Each test's SetUp checks that server, connects
 * to the Xvfb display, starts the keyboard source and writes the preset file. StartEditor then
 * creates a converter sink, starts the editor and waits until the main window is drawn with its
 * Config page, storing window_, picture_ and origin_. CloseEditor ends the editor and clears
 * window_, and TearDown closes any window a failed test left open.
 */
#include "ScreenFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

namespace zelton::test {

// Holds every controller number found in kFirstControllers and kSecondControllers, so the lists
// test's lookups with at() always find a name.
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

// Four presets of 17 bytes each, 68 bytes in all, written back to back in the order first, second,
// first, first.
QByteArray PresetFile() {
    const Bytes first = Preset(kFirstControllers);
    const Bytes second = Preset(kSecondControllers);
    QByteArray file;
    for (const Bytes* preset : {&first, &second, &first, &first}) {
        file.append(reinterpret_cast<const char*>(preset->data()),
                    static_cast<qsizetype>(preset->size()));
    }
    return file;
}

namespace {

// Places a square of `size` logical pixels at (left, top), offset by `offset` from the page
// origin, onto the picture and returns its centre.
QPoint Centre(QPoint origin, QPoint offset, int left, int top, int size, double scale) {
    return OnPicture(origin, offset, QRect(left, top, size, size), scale).center();
}

// A JACK server of the tests' own with long periods, started and stopped with the fixture's
// scripts under one of their fixed names; the editor, the sink and the source find it through
// JACK_DEFAULT_SERVER. Its state lives in the build tree, so that a run that died leaves a server
// that the next run's start stops first.
class SlowJackServer {
public:
    // Counts as started only when the start script exits with 0 and the server's name can be read
    // from the state folder; only then are the environment variables set to point clients at it.
    SlowJackServer() {
        started_ = QProcess::execute(QStringLiteral(ZELTON_JACK_START_SCRIPT),
                                     {QStringLiteral(ZELTON_JACK_OWN_STATE_DIR),
                                      QStringLiteral("48000"), QStringLiteral("4096")}) == 0;
        QFile name(QStringLiteral(ZELTON_JACK_OWN_STATE_DIR "/server-name"));
        started_ = started_ && name.open(QIODevice::ReadOnly);
        if (started_) {
            qputenv("JACK_DEFAULT_SERVER", name.readAll().trimmed());
            // JACK_NO_START_SERVER keeps a JACK client from starting a server of its own when it
            // cannot reach this one.
            qputenv("JACK_NO_START_SERVER", "1");
        }
    }
    // The stop script runs on every destruction, whether or not the start succeeded.
    ~SlowJackServer() {
        QProcess::execute(QStringLiteral(ZELTON_JACK_STOP_SCRIPT),
                          {QStringLiteral(ZELTON_JACK_OWN_STATE_DIR)});
    }
    // Not copyable, since a copy would run the stop script a second time.
    SlowJackServer(const SlowJackServer&) = delete;
    SlowJackServer& operator=(const SlowJackServer&) = delete;

    [[nodiscard]] bool Started() const { return started_; }

private:
    bool started_ = false;
};

// Lives from SetUpTestSuite to TearDownTestSuite, so all the tests of the suite share one server.
SlowJackServer* server = nullptr;

} // namespace

// Channel 1, note 60, the eight controllers, threshold 12, divider 24, duration 1, Mono with every
// Cc switch on (so every list is enabled), every trigger mode, velocity and pitch bend on CV1 to
// CV3, and 5 V on every CV.
Bytes Preset(const std::array<int, 8>& controllers) {
    // Two bytes, then the eight controllers, then seven more: 2 + 8 + 7 = 17 bytes, which is
    // kPresetSize.
    Bytes bytes = {0, 60};
    bytes.insert(bytes.end(), controllers.begin(), controllers.end());
    bytes.insert(bytes.end(), {12, 24, 1, 0x0F, 0x1F, 0xEE, 0x0F});
    return bytes;
}

editor::SettingValues Remembered(int px, int py, bool realTime) {
    // Nine values: the position first, then the real-time switch as 1 or 0.
    return {px, py, realTime ? 1 : 0, 0, 1, 2, 0, 0, 0};
}

std::vector<Bytes> BulkSend(const Bytes& preset) {
    std::vector<Bytes> messages;
    // Message i carries preset byte i as converter parameter 35 + i, so parameters 35 to 51 follow
    // preset order; `preset` must hold at least kPresetSize bytes.
    for (int i = 0; i < kPresetSize; ++i) {
        messages.push_back(ConverterParameter(35 + i, preset[static_cast<std::size_t>(i)]));
    }
    return messages;
}

void Save(const QImage& picture, const QString& name) {
    // The folder is created on every call, so no setup is needed. A failed save is a test failure
    // but does not stop the test.
    QDir().mkpath(QStringLiteral(ZELTON_SCREENSHOT_DIR));
    const QString file =
        QDir(QStringLiteral(ZELTON_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
}

bool AnyReads(const QStringList& readings, const std::function<bool(const QString&)>& wanted) {
    return std::any_of(readings.begin(), readings.end(), wanted);
}

std::string Readings(const QStringList& readings) {
    // For example, {"4 Bpm", ""} becomes "4 Bpm" | "", with every reading quoted so that empty
    // readings show.
    return "\"" + readings.join(QStringLiteral("\" | \"")).toStdString() + "\"";
}

std::string Places(const std::vector<QRect>& rectangles) {
    // Each rectangle is written as " (x, y) w x h", all on one line; the text is empty when there
    // are no rectangles.
    std::string text;
    for (const QRect& r : rectangles) {
        text += " (" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " +
                std::to_string(r.width()) + " x " + std::to_string(r.height());
    }
    return text;
}

QString EditorProgram() {
    // An unset or empty variable means the program built here.
    const QString other = qEnvironmentVariable("ZELTON_SCREEN_TEST_EDITOR");
    return other.isEmpty() ? QStringLiteral(ZELTON_EDITOR_PROGRAM) : other;
}

void ScreenTest::SetUpTestSuite() {
    // A server that fails to start is not an error at this point; SetUp fails each test instead.
    server = new SlowJackServer;
}

void ScreenTest::TearDownTestSuite() {
    delete server;
    server = nullptr;
}

void ScreenTest::SetUp() {
    // The checks run in dependency order: the watcher needs the display, and the source, the
    // editor and the preset file come after it.
    ASSERT_TRUE(server->Started()) << "the JACK server did not start";
    ASSERT_FALSE(xvfb_.Display().isEmpty()) << "Xvfb did not start";
    watch_ = std::make_unique<ScreenWatch>(xvfb_.Display());
    ASSERT_TRUE(watch_->IsReady()) << "no Composite or XTest on the X server";
    // A keyboard, the editor's input device.
    source_ = std::make_unique<JackSource>(ZELTON_JACK_SOURCE_PROGRAM, kKeyboardName.toStdString());
    ASSERT_TRUE(source_->Start(20s));
    ASSERT_TRUE(editor_.IsReady());
    ASSERT_TRUE(editor_.WritePresets(PresetFile()));
}

void ScreenTest::TearDown() {
    // Zero means no editor window is open: either none was started or CloseEditor has already
    // closed it. Results are ignored because the test has already been judged.
    if (window_ != 0) {
        (void)watch_->Close(window_);
        (void)editor_.WaitForEnd(20s);
    }
}

bool ScreenTest::StartEditor(int sinkCount, const QStringList& environment) {
    // Each start makes a new sink that replaces the previous one, so a test that starts the editor
    // several times gets a fresh count each time.
    sink_ = std::make_unique<JackSink>(ZELTON_JACK_SINK_PROGRAM, kConverterName.toStdString());
    if (!sink_->Start(sinkCount, 20s) || !editor_.Start(xvfb_.Display(), environment)) {
        ADD_FAILURE() << "the sink or the editor did not start";
        return false;
    }
    const QDeadlineTimer deadline(kWindowTimeout);
    std::optional<WindowId> window;
    // Polls in steps of 500 ms so that an editor that quits early is noticed at once rather than
    // after the full timeout.
    while (!window && editor_.IsRunning() && !deadline.hasExpired()) {
        window = watch_->WaitForWindow(kMainTitle, 500ms);
    }
    if (!window) {
        ADD_FAILURE() << (editor_.IsRunning() ? "the main window did not show"
                                              : "the editor ended before its window showed");
        // Only this failure kills the editor. When the window showed but was not drawn, window_ is
        // already set and TearDown closes it.
        editor_.Kill();
        return false;
    }
    window_ = *window;
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout);
    const auto origin = FindPageOrigin(picture_, scale_);
    if (picture_.isNull() || !origin) {
        // A picture without the page origin is kept as not-drawn.png, to show what the screen
        // held.
        Save(picture_, QStringLiteral("not-drawn"));
        ADD_FAILURE() << "the main window was not drawn with its Config page";
        return false;
    }
    origin_ = *origin;
    return true;
}

void ScreenTest::CloseEditor() {
    // window_ is cleared only after a successful close, so a failed close leaves it set for
    // TearDown to try again.
    ASSERT_TRUE(watch_->Close(window_));
    window_ = 0;
    ASSERT_TRUE(editor_.WaitForEnd(30s)) << "the editor did not end after its close";
    EXPECT_TRUE(editor_.EndedWell());
}

void ScreenTest::ClickToolbarButton(int left) {
    // For the send-all button at scale 1, the square spans 101 to 125 across and 1 to 25 down,
    // with its centre at (113, 13) from the page origin.
    ASSERT_TRUE(watch_->Click(window_, Centre(origin_, {0, 0}, left, 1, kSpeedButtonSize, scale_)));
}

void ScreenTest::ShowPage(const QString& caption) {
    // The tabs lie above the page origin. Because the strip starts at (0, 0), the box FindWord
    // returns is already in the picture's coordinates.
    const QRect tabs(0, 0, picture_.width(), origin_.y());
    const auto tab = FindWord(picture_.copy(tabs), caption);
    ASSERT_TRUE(tab.has_value()) << "no tab " << caption.toStdString();
    ASSERT_TRUE(watch_->Click(window_, tab->center()));
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, picture_);
    ASSERT_FALSE(picture_.isNull()) << "the page " << caption.toStdString() << " did not show";
}

} // namespace zelton::test
