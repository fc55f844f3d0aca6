// The editor on the system MIDI service with JACK as the MIDI system, sending to a JACK sink:
// the JACK server stops in the middle of a bulk send. The send stops, the error is shown once,
// the progress window hides, the window stays usable, and once the server is back re-choosing
// the device sends again. Then the devices followed by name: the remembered device gets the
// preset whatever its place, is opened when it appears after the start, comes back with a JACK
// server killed and started again; a stopped server holds up no close.

#include "JackTestSupport.h"
#include "editor/app/EditorApplication.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/storage/PresetFileLocation.h"
#include "editor/storage/SettingsStore.h"
#include "editor/widgets/SpeedButton.h"
#include "midi/rtmidi/RtMidiService.h"
#include "preset/TsnParam.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace zelton::editor {
namespace {

using namespace std::chrono_literals;

class Recorded final : public MessagePresenter {
public:
    MessageAnswer Show(const Message& message) override {
        shown.push_back(message);
        return MessageAnswer::Ok;
    }
    std::vector<Message> shown;
};

// A JACK server of this test's own; it comes back under the same name.
class OwnJackServer : public test::OwnJackServer {
public:
    OwnJackServer()
        : test::OwnJackServer(ZELTON_JACK_START_SCRIPT, ZELTON_JACK_STOP_SCRIPT,
                              ZELTON_JACK_OWN_STATE_DIR, ZELTON_JACK_RATE, ZELTON_JACK_PERIOD) {}
};

// The system service, with a hook before a chosen long message: the test stops the server
// there, so that message is the first one sent to a vanished server.
class HookedService final : public midi::MidiService {
public:
    explicit HookedService(midi::MidiService& inner) : inner_(inner) {}

    // Run on the service's thread right after long message number hookAt (from 1) was reported
    // sent, before the port hears of it.
    std::function<void()> afterConfirmed;
    int hookAt = 0;
    int longMessages = 0;              // handed over
    std::atomic<int> confirmedLong{0}; // reported sent

    std::uint32_t midiOutGetNumDevs() override { return inner_.midiOutGetNumDevs(); }
    midi::MMRESULT midiOutGetDevCaps(std::uint32_t id, midi::MIDIOUTCAPS* caps,
                                     std::uint32_t size) override {
        return inner_.midiOutGetDevCaps(id, caps, size);
    }
    midi::MMRESULT midiOutOpen(midi::HMIDIOUT* handle, std::uint32_t id,
                               midi::MidiCallbackProc callback, std::uintptr_t instance,
                               std::uint32_t flags) override {
        callback_ = callback;
        instance_ = instance;
        return inner_.midiOutOpen(handle, id, &HookedService::Reported,
                                  reinterpret_cast<std::uintptr_t>(this), flags);
    }
    midi::MMRESULT midiOutShortMsg(midi::HMIDIOUT handle, std::uint32_t message) override {
        return inner_.midiOutShortMsg(handle, message);
    }
    midi::MMRESULT midiOutPrepareHeader(midi::HMIDIOUT handle, midi::MIDIHDR* header,
                                        std::uint32_t size) override {
        return inner_.midiOutPrepareHeader(handle, header, size);
    }
    midi::MMRESULT midiOutLongMsg(midi::HMIDIOUT handle, midi::MIDIHDR* header,
                                  std::uint32_t size) override {
        ++longMessages;
        return inner_.midiOutLongMsg(handle, header, size);
    }
    midi::MMRESULT midiOutUnprepareHeader(midi::HMIDIOUT handle, midi::MIDIHDR* header,
                                          std::uint32_t size) override {
        return inner_.midiOutUnprepareHeader(handle, header, size);
    }
    midi::MMRESULT midiOutPause(midi::HMIDIOUT handle, std::uint32_t pause,
                                midi::MIDIPACE* pace) override {
        return inner_.midiOutPause(handle, pause, pace);
    }
    midi::MMRESULT midiOutClose(midi::HMIDIOUT handle) override {
        return inner_.midiOutClose(handle);
    }
    midi::MMRESULT midiOutGetErrorText(midi::MMRESULT error, char* text,
                                       std::uint32_t size) override {
        return inner_.midiOutGetErrorText(error, text, size);
    }
    std::uint32_t midiInGetNumDevs() override { return inner_.midiInGetNumDevs(); }
    midi::MMRESULT midiInGetDevCaps(std::uint32_t id, midi::MIDIINCAPS* caps,
                                    std::uint32_t size) override {
        return inner_.midiInGetDevCaps(id, caps, size);
    }
    midi::MMRESULT midiInOpen(midi::HMIDIIN* handle, std::uint32_t id,
                              midi::MidiCallbackProc callback, std::uintptr_t instance,
                              std::uint32_t flags) override {
        return inner_.midiInOpen(handle, id, callback, instance, flags);
    }
    midi::MMRESULT midiInPrepareHeader(midi::HMIDIIN handle, midi::MIDIHDR* header,
                                       std::uint32_t size) override {
        return inner_.midiInPrepareHeader(handle, header, size);
    }
    midi::MMRESULT midiInAddBuffer(midi::HMIDIIN handle, midi::MIDIHDR* header,
                                   std::uint32_t size) override {
        return inner_.midiInAddBuffer(handle, header, size);
    }
    midi::MMRESULT midiInStart(midi::HMIDIIN handle) override { return inner_.midiInStart(handle); }
    midi::MMRESULT midiInReset(midi::HMIDIIN handle) override { return inner_.midiInReset(handle); }
    midi::MMRESULT midiInUnprepareHeader(midi::HMIDIIN handle, midi::MIDIHDR* header,
                                         std::uint32_t size) override {
        return inner_.midiInUnprepareHeader(handle, header, size);
    }
    midi::MMRESULT midiInGetDropped(midi::HMIDIIN handle, midi::MIDIINDROPPED* dropped,
                                    std::uint32_t size) override {
        return inner_.midiInGetDropped(handle, dropped, size);
    }
    midi::MMRESULT midiInClose(midi::HMIDIIN handle) override { return inner_.midiInClose(handle); }
    midi::MMRESULT midiInGetErrorText(midi::MMRESULT error, char* text,
                                      std::uint32_t size) override {
        return inner_.midiInGetErrorText(error, text, size);
    }
    bool WatchDevices(std::function<void()> changed) override {
        return inner_.WatchDevices(std::move(changed));
    }

private:
    static void Reported(std::uintptr_t handle, std::uint32_t message, std::uintptr_t instance,
                         std::uintptr_t param1, std::uintptr_t param2) {
        auto* self = reinterpret_cast<HookedService*>(instance);
        if (message == midi::MOM_DONE &&
            reinterpret_cast<midi::MIDIHDR*>(param1)->dwResult == midi::MMSYSERR_NOERROR &&
            ++self->confirmedLong == self->hookAt && self->afterConfirmed) {
            self->afterConfirmed();
        }
        self->callback_(handle, message, self->instance_, param1, param2);
    }

    midi::MidiService& inner_;
    midi::MidiCallbackProc callback_ = nullptr;
    std::uintptr_t instance_ = 0;
};

// The converter messages that arrived (the patch-bay set-up of the start-up left out).
test::SinkReport ConverterMessages(test::SinkReport report) {
    std::erase_if(report.arrivals,
                  [](const test::SinkArrival& arrival) { return arrival.bytes.size() != 8; });
    return report;
}

std::string ServiceText(midi::MidiService& service, midi::MMRESULT code) {
    char text[midi::kMaxErrorLength] = {};
    (void)service.midiOutGetErrorText(code, text, sizeof text);
    return text;
}

// Judges what the converter got of a bulk send of `expected` that sent `attempted` messages;
// when the last one failed unconfirmed (the server ran late and the watch never saw it), that
// one may be missing without an excuse.
void ExpectDelivered(const test::SinkReport& report, std::vector<test::Bytes> expected,
                     std::size_t attempted, bool lastUnconfirmed, unsigned period,
                     const std::string& what) {
    expected.resize(std::min(expected.size(), attempted));
    test::Delivery delivery = test::CheckDelivery(expected, report, period);
    if (lastUnconfirmed) {
        ASSERT_TRUE(test::RanLate(report)) << what << ": unconfirmed while the server ran in time";
        const std::string last = "message " + std::to_string(attempted - 1) + " ";
        std::erase_if(delivery.faults, [&](const std::string& fault) {
            return fault.rfind(last, 0) == 0 && fault.find("is missing") != std::string::npos;
        });
        delivery.excused.push_back("the send stopped at message " + std::to_string(attempted - 1) +
                                   ", unconfirmed while the server reported xruns");
    }
    EXPECT_TRUE(delivery.faults.empty()) << what << ":\n" << delivery.FaultText() << report.errors;
    delivery.PrintExcused(what);
}

// Chooses the output device shown as `name`, as the user does: the ports are re-opened. The
// list shows a device that just came once the service told of it (PipeWire tells of another
// client's port a moment after it came).
bool ChooseOutput(TForm1& form, const std::string& name) {
    auto* list = form.findChild<QComboBox*>(QStringLiteral("cmbOutput"));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int index = list->findText(QString::fromStdString(name));
    while (index < 0 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
        index = list->findText(QString::fromStdString(name));
    }
    if (index < 0) {
        return false;
    }
    list->setCurrentIndex(index);
    emit list->activated(index);
    return true;
}

TEST(EditorThroughJack, ServerGoneInTheMiddleOfABulkSendThenBack) {
    OwnJackServer server;
    ASSERT_TRUE(server.Start());
    qputenv("JACK_DEFAULT_SERVER", QByteArray::fromStdString(server.Name()));
    const std::string sinkClient = "zelton-converter-" + std::to_string(::getpid());
    auto sink = std::make_unique<test::JackSink>(ZELTON_JACK_SINK_PROGRAM, sinkClient);
    ASSERT_TRUE(sink->Start(0, 20s));

    Recorded boxes;
    const ScopedPresenter presenter(boxes);
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    TsnParam store;
    // Preset 0, shown at the start, on channel 1 (byte 0 is 0), the channel of every message.
    for (int i = 0; i < kPresetSize; ++i) {
        store.SetByte(0, i, i);
    }
    midi::RtMidiService system({"", false, true});
    HookedService service(system);
    {
        TForm1 form(store, service, EditorPaths{programDir.path(), dataDir.path()});
        TForm2 progress(form.LayoutFont(), &form);
        TForm10 channel(form.LayoutFont(), &form);
        form.AttachWindows(progress, channel);
        form.show();
        ASSERT_TRUE(ChooseOutput(form, sink->PortName()));
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();

        // The server stops running cycles right after the fifth message of the bulk send went
        // out, and then ends; the device got all 17 at once and paces them.
        service.longMessages = 0;
        service.confirmedLong = 0;
        service.hookAt = 5;
        service.afterConfirmed = [&] { EXPECT_TRUE(server.Pause()); };
        form.findChild<TSpeedButton*>(QStringLiteral("SpeedButton1"))->click();
        ASSERT_TRUE(server.Stop());

        // Each of the first five went into the graph before the server ended: they arrived in
        // order (one lost only with an xrun between its neighbours), the sixth or later never.
        // On a loaded machine the device may fail to confirm one of them first, while the server
        // reports xruns: the send then stops there, as it should, and the server is stopped here.
        ASSERT_EQ(boxes.shown.size(), 1u);
        const bool unconfirmed =
            boxes.shown[0].text.toStdString() == ServiceText(system, midi::MIDIERR_UNCONFIRMED);
        EXPECT_EQ(service.longMessages, kPresetSize) << "handed over at once";
        if (unconfirmed) {
            ASSERT_LT(service.confirmedLong.load(), 5);
        } else {
            EXPECT_EQ(service.confirmedLong.load(), 5) << "the send stops at the failing message";
            EXPECT_EQ(boxes.shown[0].text.toStdString(),
                      ServiceText(system, midi::MIDIERR_NODEVICE));
        }
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
        EXPECT_FALSE(progress.isVisible());
        std::vector<test::Bytes> first;
        for (int i = 0; i < kPresetSize; ++i) {
            first.push_back(test::ConverterParameter(35 + i, i));
        }
        const auto confirmed = static_cast<std::size_t>(service.confirmedLong);
        ExpectDelivered(ConverterMessages(sink->Collect(confirmed, 5s, 8)), first,
                        confirmed + (unconfirmed ? 1 : 0), unconfirmed, sink->Period(),
                        "before the server ended");

        // The window stays usable: a preset recall with real-time off shows it and sends nothing.
        service.afterConfirmed = nullptr;
        form.findChild<TSpeedButton*>(QStringLiteral("spdPar2"))->click();
        EXPECT_EQ(form.CurrentPreset(), 1);
        EXPECT_EQ(boxes.shown.size(), 1u);

        // The server and the converter come back under the same names; the user picks the
        // device again and sends preset 2.
        ASSERT_TRUE(server.Start());
        sink = std::make_unique<test::JackSink>(ZELTON_JACK_SINK_PROGRAM, sinkClient);
        ASSERT_TRUE(sink->Start(kPresetSize, 20s));
        for (int i = 0; i < kPresetSize; ++i) {
            store.SetByte(1, i, 2 * i);
        }
        ASSERT_TRUE(ChooseOutput(form, sink->PortName()));
        service.confirmedLong = 0;
        form.findChild<TSpeedButton*>(QStringLiteral("SpeedButton1"))->click();
        const bool stopped = boxes.shown.size() > 1;
        if (stopped) {
            EXPECT_EQ(boxes.shown.size(), 2u);
            EXPECT_EQ(boxes.shown.back().text.toStdString(),
                      ServiceText(system, midi::MIDIERR_UNCONFIRMED));
        }
        std::vector<test::Bytes> expected;
        for (int i = 0; i < kPresetSize; ++i) {
            expected.push_back(test::ConverterParameter(35 + i, 2 * i));
        }
        ExpectDelivered(ConverterMessages(sink->Finish(stopped ? 2s : 10s)), expected,
                        static_cast<std::size_t>(service.confirmedLong + (stopped ? 1 : 0)),
                        stopped, sink->Period(), "after the server came back");
        form.close();
    }
    EXPECT_TRUE(server.Stop());
}

// --- devices followed by name ---

using Clock = std::chrono::steady_clock;

// Runs the window's event loop until `condition` holds or `limit` passes.
template <typename Condition> bool LoopUntil(Condition condition, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

long long Milliseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// The main window with its two other windows, as the program makes them.
class Editor {
public:
    Editor(TsnParam& store, midi::MidiService& service, const EditorPaths& paths)
        : form(store, service, paths), progress(form.LayoutFont(), &form),
          channel(form.LayoutFont(), &form) {
        form.AttachWindows(progress, channel);
        form.show();
    }
    [[nodiscard]] QString Output() const {
        return form.findChild<QComboBox*>(QStringLiteral("cmbOutput"))->currentText();
    }
    [[nodiscard]] int OutputIndex() const {
        return form.findChild<QComboBox*>(QStringLiteral("cmbOutput"))->currentIndex();
    }
    void SendPreset() { form.findChild<TSpeedButton*>(QStringLiteral("SpeedButton1"))->click(); }

    TForm1 form;
    TForm2 progress;
    TForm10 channel;
};

class EditorFollowsJackDevices : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(UserSettingsFile()); // each test starts as a first start
        ASSERT_TRUE(server_.Start());
        qputenv("JACK_DEFAULT_SERVER", QByteArray::fromStdString(server_.Name()));
        for (int i = 0; i < kPresetSize; ++i) {
            store_.SetByte(0, i, 3 * i);
        }
    }
    [[nodiscard]] std::unique_ptr<test::JackSink> Sink(const std::string& role) {
        auto sink = std::make_unique<test::JackSink>(
            ZELTON_JACK_SINK_PROGRAM, "zelton-" + role + "-" + std::to_string(::getpid()));
        EXPECT_TRUE(sink->Start(0, 20s));
        return sink;
    }
    [[nodiscard]] std::vector<test::Bytes> Preset() const {
        std::vector<test::Bytes> expected;
        for (int i = 0; i < kPresetSize; ++i) {
            expected.push_back(test::ConverterParameter(35 + i, 3 * i));
        }
        return expected;
    }
    // Sends preset 1 and judges what `sink` got of it.
    void SendAndExpectAt(Editor& editor, std::unique_ptr<test::JackSink>& sink,
                         const std::string& what) {
        const std::size_t boxes = boxes_.shown.size();
        service_.confirmedLong = 0;
        editor.SendPreset();
        const bool stopped = boxes_.shown.size() > boxes;
        if (stopped) {
            // Only a message the server ran too late to confirm may stop it.
            ASSERT_EQ(boxes_.shown.back().text.toStdString(),
                      ServiceText(system_, midi::MIDIERR_UNCONFIRMED));
        }
        // Confirmed means in place for the readers of its cycle, which may run a moment later.
        const auto confirmed = static_cast<std::size_t>(service_.confirmedLong);
        ExpectDelivered(ConverterMessages(sink->Collect(confirmed, stopped ? 2s : 10s, 8)),
                        Preset(), confirmed + (stopped ? 1 : 0), stopped, sink->Period(), what);
    }

    // No box but for a message the server ran too late to confirm (the patch-bay set-up may be
    // one, on a loaded machine): each such box is printed as excused.
    void ExpectNoBoxButUnconfirmed(const std::string& what) {
        for (const Message& box : boxes_.shown) {
            const std::string text = box.text.toStdString();
            if (text == ServiceText(system_, midi::MIDIERR_UNCONFIRMED)) {
                std::printf("%s: excused: a box for a message the server could not confirm\n",
                            what.c_str());
            } else {
                ADD_FAILURE() << what << ": a box says " << text;
            }
        }
    }

    OwnJackServer server_;
    Recorded boxes_;
    ScopedPresenter presenter_{boxes_};
    QTemporaryDir programDir_;
    QTemporaryDir dataDir_;
    EditorPaths paths_{programDir_.path(), dataDir_.path()};
    TsnParam store_;
    midi::RtMidiService system_{{"", false, true}};
    HookedService service_{system_};
};

TEST_F(EditorFollowsJackDevices, TheRememberedDeviceGetsThePresetWhenTheDevicesComeInAnotherOrder) {
    auto first = Sink("first");
    auto second = Sink("second");
    const std::string chosen = second->PortName();
    int placeBefore = -1;
    {
        Editor editor(store_, service_, paths_);
        ASSERT_TRUE(ChooseOutput(editor.form, chosen));
        placeBefore = editor.OutputIndex();
        editor.form.close();
    }
    (void)first->Finish(1s);
    (void)second->Finish(1s);

    // Next time the chosen device comes first, the other one after it.
    second = Sink("second");
    first = Sink("first");
    Editor editor(store_, service_, paths_);
    ASSERT_EQ(editor.Output().toStdString(), chosen);
    ASSERT_NE(editor.OutputIndex(), placeBefore) << "the places did change";
    SendAndExpectAt(editor, second, "to the remembered device");
    const test::SinkReport other = first->Finish(1s);
    EXPECT_TRUE(other.arrivals.empty()) << "the other device got " << other.arrivals.size();
    editor.form.close();
}

TEST_F(EditorFollowsJackDevices, TheRememberedDeviceAppearingAfterTheStartIsOpenedWithoutTheUser) {
    auto sink = Sink("converter");
    const std::string name = sink->PortName();
    {
        Editor editor(store_, service_, paths_);
        ASSERT_TRUE(ChooseOutput(editor.form, name));
        editor.form.close();
    }
    (void)sink->Finish(1s);

    Editor editor(store_, service_, paths_);
    EXPECT_EQ(editor.Output().toStdString(), name + " (not connected)");
    ExpectNoBoxButUnconfirmed("a device waited for is no error");

    sink = Sink("converter");
    ASSERT_EQ(sink->PortName(), name);
    const Clock::time_point appeared = Clock::now();
    ASSERT_TRUE(LoopUntil([&] { return editor.Output().toStdString() == name; }, 3s))
        << "the list shows " << editor.Output().toStdString();
    std::printf("device appeared: its port open after %lld ms\n",
                Milliseconds(Clock::now() - appeared));
    SendAndExpectAt(editor, sink, "to the device plugged after the start");
    ExpectNoBoxButUnconfirmed("after the send");
    editor.form.close();
}

TEST_F(EditorFollowsJackDevices, TheServerKilledAndStartedAgainUnderARunningEditor) {
    auto sink = Sink("converter");
    const std::string name = sink->PortName();
    Editor editor(store_, service_, paths_);
    ASSERT_TRUE(ChooseOutput(editor.form, name));

    ASSERT_TRUE(server_.Kill());
    (void)sink->Finish(1s);
    ASSERT_TRUE(
        LoopUntil([&] { return editor.Output().toStdString() == name + " (not connected)"; }, 3s));
    ExpectNoBoxButUnconfirmed("the server going is shown by the list");

    ASSERT_TRUE(server_.Start());
    sink = Sink("converter");
    const Clock::time_point back = Clock::now();
    ASSERT_TRUE(LoopUntil([&] { return editor.Output().toStdString() == name; }, 5s));
    std::printf("server and device back: port open after %lld ms\n",
                Milliseconds(Clock::now() - back));
    SendAndExpectAt(editor, sink, "after the server came back");

    const Clock::time_point closing = Clock::now();
    editor.form.close();
    const auto took = Clock::now() - closing;
    std::printf("window closed in %lld ms\n", Milliseconds(took));
    EXPECT_LT(took, 1500ms);
}

TEST_F(EditorFollowsJackDevices, AStoppedServerHoldsUpNeitherTheWorkNorTheClose) {
    auto sink = Sink("converter");
    const std::string name = sink->PortName();
    Editor editor(store_, service_, paths_);
    ASSERT_TRUE(ChooseOutput(editor.form, name));
    store_.SetByte(2, 5, 77);

    ASSERT_TRUE(server_.Pause());
    const Clock::time_point closing = Clock::now();
    editor.form.close();
    const auto took = Clock::now() - closing;
    std::printf("server stopped: window closed in %lld ms\n", Milliseconds(took));
    EXPECT_LT(took, 1500ms);
    ASSERT_TRUE(server_.Resume());
    (void)sink->Finish(1s);

    // The presets and the settings were written all the same.
    QFile presets(QDir(programDir_.path()).filePath(kPresetFileName));
    ASSERT_TRUE(presets.open(QIODevice::ReadOnly));
    const QByteArray bytes = presets.readAll();
    ASSERT_EQ(bytes.size(), 68);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2 * 17 + 5]), 77);
    const auto settings = OpenUserSettings();
    EXPECT_EQ(ReadDeviceNames(*settings).output, name);
}

} // namespace
} // namespace zelton::editor

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    // Nothing here may reach the settings or data files of the user running it.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    zelton::editor::EditorApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelton-editor"));
    return RUN_ALL_TESTS();
}
