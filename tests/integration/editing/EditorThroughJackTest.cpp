// The editor on the system MIDI service with JACK as the MIDI system, sending to a JACK sink:
// the JACK server stops in the middle of a bulk send. The send stops, the error is shown once,
// the progress window hides, the window stays usable, and once the server is back re-choosing
// the device sends again.

#include "JackTestSupport.h"
#include "editor/EditorApplication.h"
#include "editor/MessagePresenter.h"
#include "editor/PresetFileLocation.h"
#include "editor/SpeedButton.h"
#include "editor/TForm1.h"
#include "editor/TForm10.h"
#include "editor/TForm2.h"
#include "midi/rtmidi/RtMidiService.h"
#include "preset/TsnParam.h"

#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton::editor {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class Recorded final : public MessagePresenter {
public:
    MessageAnswer Show(const Message& message) override {
        shown.push_back(message);
        return MessageAnswer::Ok;
    }
    std::vector<Message> shown;
};

// A JACK server of this test's own, started and stopped with the fixture's scripts.
class OwnJackServer {
public:
    OwnJackServer() : name_(QStringLiteral("zelton-editing-%1").arg(::getpid())) {}
    ~OwnJackServer() { (void)Stop(); }
    OwnJackServer(const OwnJackServer&) = delete;
    OwnJackServer& operator=(const OwnJackServer&) = delete;

    [[nodiscard]] const QString& Name() const { return name_; }
    [[nodiscard]] bool Start() {
        return QProcess::execute(QStringLiteral(ZELTON_JACK_START_SCRIPT),
                                 {name_, state_.path(), QString::number(ZELTON_JACK_RATE),
                                  QString::number(ZELTON_JACK_PERIOD)}) == 0;
    }
    // Returns once the server process has ended.
    [[nodiscard]] bool Stop() {
        return QProcess::execute(QStringLiteral(ZELTON_JACK_STOP_SCRIPT), {state_.path()}) == 0;
    }

private:
    QString name_;
    QTemporaryDir state_;
};

// The system service, with a hook before a chosen long message: the test stops the server
// there, so that message is the first one sent to a vanished server.
class HookedService final : public midi::MidiService {
public:
    explicit HookedService(midi::MidiService& inner) : inner_(inner) {}

    std::function<void()> beforeLongMessage; // run before long message number hookAt (from 1)
    int hookAt = 0;
    int longMessages = 0;

    std::uint32_t midiOutGetNumDevs() override { return inner_.midiOutGetNumDevs(); }
    midi::MMRESULT midiOutGetDevCaps(std::uint32_t id, midi::MIDIOUTCAPS* caps,
                                     std::uint32_t size) override {
        return inner_.midiOutGetDevCaps(id, caps, size);
    }
    midi::MMRESULT midiOutOpen(midi::HMIDIOUT* handle, std::uint32_t id,
                               midi::MidiCallbackProc callback, std::uintptr_t instance,
                               std::uint32_t flags) override {
        return inner_.midiOutOpen(handle, id, callback, instance, flags);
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
        if (++longMessages == hookAt && beforeLongMessage) {
            beforeLongMessage();
        }
        return inner_.midiOutLongMsg(handle, header, size);
    }
    midi::MMRESULT midiOutUnprepareHeader(midi::HMIDIOUT handle, midi::MIDIHDR* header,
                                          std::uint32_t size) override {
        return inner_.midiOutUnprepareHeader(handle, header, size);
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
    midi::MMRESULT midiInClose(midi::HMIDIIN handle) override { return inner_.midiInClose(handle); }
    midi::MMRESULT midiInGetErrorText(midi::MMRESULT error, char* text,
                                      std::uint32_t size) override {
        return inner_.midiInGetErrorText(error, text, size);
    }

private:
    midi::MidiService& inner_;
};

// The converter messages that arrived (the patch-bay set-up of the start-up left out).
std::vector<Bytes> Arrived(const test::SinkReport& report) {
    std::vector<Bytes> bytes;
    for (const test::SinkArrival& arrival : report.arrivals) {
        if (arrival.bytes.size() == 8) {
            bytes.push_back(arrival.bytes);
        }
    }
    return bytes;
}

// Chooses the output device shown as `name`, as the user does: the ports are re-opened.
bool ChooseOutput(TForm1& form, const std::string& name) {
    auto* list = form.findChild<QComboBox*>(QStringLiteral("cmbOutput"));
    const int index = list->findText(QString::fromStdString(name));
    if (index < 0) {
        return false;
    }
    list->setCurrentIndex(index);
    emit list->activated(index);
    return true;
}

TEST(EditorThroughJack, ServerGoneInTheMiddleOfABulkSendThenBack) {
    OwnJackServer server;
    qputenv("JACK_DEFAULT_SERVER", server.Name().toLocal8Bit());
    ASSERT_TRUE(server.Start());
    const QString sinkClient = QStringLiteral("zelton-converter-%1").arg(::getpid());
    auto sink = std::make_unique<test::JackSink>(ZELTON_JACK_SINK_PROGRAM, sinkClient);
    ASSERT_TRUE(sink->Start(0, 20s));

    Recorded boxes;
    const ScopedPresenter presenter(boxes);
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    TsnParam store;
    for (int i = 0; i < kPresetSize; ++i) {
        store.SetByte(0, i, i + 1);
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

        // Message 6 of the bulk send goes to a server that has just ended.
        service.longMessages = 0;
        service.hookAt = 6;
        service.beforeLongMessage = [&] { ASSERT_TRUE(server.Stop()); };
        form.findChild<TSpeedButton*>(QStringLiteral("SpeedButton1"))->click();

        EXPECT_EQ(service.longMessages, 6) << "the send stops at the failing message";
        ASSERT_EQ(boxes.shown.size(), 1u);
        char text[midi::kMaxErrorLength] = {};
        (void)system.midiOutGetErrorText(midi::MIDIERR_NODEVICE, text, sizeof text);
        EXPECT_EQ(boxes.shown[0].text.toStdString(), text);
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
        EXPECT_FALSE(progress.isVisible());
        const test::SinkReport before = sink->Finish(5s);
        // What went out of the bulk send arrived in order, never the sixth byte or a later one
        // (a cycle the non-realtime server ran late may have lost one).
        std::vector<Bytes> firstFive;
        for (int i = 0; i < 5; ++i) {
            firstFive.push_back(test::ConverterParameter(35 + i, i + 1));
        }
        const std::vector<Bytes> arrived = Arrived(before);
        EXPECT_FALSE(arrived.empty());
        EXPECT_TRUE(test::InOrderWithin(arrived, firstFive));
        if (before.xruns == 0) {
            EXPECT_EQ(arrived, firstFive);
        }

        // The window stays usable: a preset recall with real-time off shows it and sends nothing.
        service.beforeLongMessage = nullptr;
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
        form.findChild<TSpeedButton*>(QStringLiteral("SpeedButton1"))->click();
        EXPECT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().text.toStdString();
        const test::SinkReport after = sink->Finish(10s);
        std::vector<Bytes> expected;
        for (int i = 0; i < kPresetSize; ++i) {
            expected.push_back(test::ConverterParameter(35 + i, 2 * i));
        }
        EXPECT_TRUE(test::InOrderWithin(Arrived(after), expected)) << after.errors;
        if (after.xruns == 0) {
            EXPECT_EQ(Arrived(after), expected) << after.errors;
        }
        form.close();
    }
    EXPECT_TRUE(server.Stop());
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
