// What a musician waits for when editing: the pacing of a bulk send as the device sees it (the
// gaps between the 17 messages on the wire), the time from one reported step of a dragged
// value label to its eight bytes on the wire, through the real output port and the virtual MIDI
// service, and how long the autosave holds the window during a drag. Runs on the offscreen platform
// unless another one is asked for.

#include "controls/Tsnpotlab.h"
#include "editor/devices/MidiOutputPort.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/editing/PresetEditor.h"
#include "editor/editing/PresetTransfer.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/storage/PresetFileLocation.h"
#include "editor/widgets/SpeedButton.h"
#include "midi/MidiOutput.h"
#include "midi/virtual/VirtualMidiService.h"
#include "preset/TsnParam.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

using namespace zelton;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kDeviceName = "Zelton MIDI";

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// min, median and max of a sample, as benchmark counters named after what was measured.
void ReportSpread(benchmark::State& state, const std::string& name, std::vector<double> sample) {
    if (sample.empty()) {
        return;
    }
    std::sort(sample.begin(), sample.end());
    state.counters[name + "_min"] = sample.front();
    state.counters[name + "_median"] = sample[sample.size() / 2];
    state.counters[name + "_max"] = sample.back();
}

// The window's event loop between two user actions: the port releases its long-message copies.
void ReleaseCopies(midi::TMidiOutput& output) {
    while (output.PendingLongMessages() != 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

class NoProgress final : public editor::BulkSendProgress {
public:
    void Show(int) override {}
    void Advance(int) override {}
    void Hide() override {}
};

struct Rig {
    Rig() {
        device = service.AddOutputDevice(kDeviceName);
        output.SetProductName(kDeviceName);
        opened = output.Open();
    }
    midi::VirtualMidiService service;
    int device = 0;
    midi::TMidiOutput output{service};
    bool opened = false;
    editor::MidiOutputPort port{output};
    bool realTime = true;
    editor::MessageSender sender{port, [this] { return realTime; }};
    TsnParam store;
    editor::WindowReadings window{[] { return 0; }, [] { return 0; }};
};

// One whole "Send Parameters to MIDI" per iteration; the counters give the gaps between
// consecutive messages as the device received them (ms); the port returns once a message is on
// the wire and the pause counts from there.
void BulkSendWireGaps(benchmark::State& state) {
    Rig rig;
    if (!rig.opened) {
        state.SkipWithError("virtual device did not open");
        return;
    }
    NoProgress progress;
    editor::PresetTransfer transfer(rig.store, rig.sender, rig.window, progress);
    std::vector<double> gaps;
    for (auto _ : state) {
        transfer.SendAllParameters();
        state.PauseTiming();
        rig.service.WaitForWire(rig.device, kPresetSize);
        const auto wire = rig.service.Wire(rig.device);
        for (std::size_t i = 1; i < wire.size(); ++i) {
            gaps.push_back(Milliseconds(wire[i].time - wire[i - 1].time));
        }
        rig.service.ClearWire(rig.device);
        ReleaseCopies(rig.output);
        state.ResumeTiming();
    }
    ReportSpread(state, "gap_ms", gaps);
}
BENCHMARK(BulkSendWireGaps)->Unit(benchmark::kMillisecond)->Iterations(30);

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint position) {
    QMouseEvent event(type, QPointF(position), widget->mapToGlobal(QPointF(position)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One drag step of the clock divider label with real-time sending on: mouse move, new state,
// repaint, the edit (byte written, message built and handed to the port), then the service puts
// it on the wire from its own thread. Timed from the mouse event to the bytes on the wire.
void LabelStepToWire(benchmark::State& state) {
    Rig rig;
    if (!rig.opened) {
        state.SkipWithError("virtual device did not open");
        return;
    }
    editor::PresetEditor editor(rig.store, rig.sender, rig.window);

    QWidget window;
    window.resize(100, 100);
    auto* label = new controls::Tsnpotlab(&window);
    label->setGeometry(10, 10, 25, 13);
    label->SetMin(0);
    label->SetMax(255);
    label->SetCursorRange(96);
    label->SetState(24);
    label->OnChange = [&](controls::Tsnpotlab* l) { editor.EditByte(kClockDivider, l->State()); };
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window never exposed");
        return;
    }

    std::vector<double> handOver;
    std::vector<double> onWire;
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 100});
    int y = 60;
    std::size_t sent = rig.service.WireMessages(rig.device).size();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, y});
        const Clock::time_point handled = Clock::now();
        ++sent;
        rig.service.WaitForWire(rig.device, sent);
        const Clock::time_point wire = rig.service.Wire(rig.device).back().time;
        state.SetIterationTime(std::chrono::duration<double>(wire - start).count());
        handOver.push_back(Milliseconds(handled - start));
        onWire.push_back(Milliseconds(wire - start));
        y = y == 60 ? 90 : 60;
        ReleaseCopies(rig.output);
    }
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, y});
    ReleaseCopies(rig.output);
    ReportSpread(state, "handled_ms", handOver);
    ReportSpread(state, "wire_ms", onWire);
}
BENCHMARK(LabelStepToWire)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The main window as the program builds it, over the virtual service, real-time sending on.
struct WindowRig {
    WindowRig() {
        device = service.AddOutputDevice(kDeviceName);
        form = std::make_unique<editor::TForm1>(
            store, service, editor::EditorPaths{programDir.path(), dataDir.path()});
        progress = std::make_unique<editor::TForm2>(form->LayoutFont(), form.get());
        channel = std::make_unique<editor::TForm10>(form->LayoutFont(), form.get());
        form->AttachWindows(*progress, *channel);
        form->findChild<QCheckBox*>(QStringLiteral("CheckBox38"))->setChecked(true);
        form->show();
        service.WaitIdle();
        service.ClearWire(device); // the start-up's patch-bay set-up
    }
    ~WindowRig() {
        while (form->PendingLongMessages() != 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        channel.reset();
        progress.reset();
        form.reset();
    }
    midi::VirtualMidiService service;
    int device = 0;
    TsnParam store;
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    std::unique_ptr<editor::TForm1> form;
    std::unique_ptr<editor::TForm2> progress;
    std::unique_ptr<editor::TForm10> channel;
};

// "Send Parameters to MIDI" clicked on the real window: progress window, repaints, pacing.
void WindowBulkSendWireGaps(benchmark::State& state) {
    WindowRig rig;
    auto* button = rig.form->findChild<editor::TSpeedButton*>(QStringLiteral("SpeedButton1"));
    std::vector<double> gaps;
    for (auto _ : state) {
        button->click();
        state.PauseTiming();
        rig.service.WaitForWire(rig.device, kPresetSize);
        const auto wire = rig.service.Wire(rig.device);
        for (std::size_t i = 1; i < wire.size(); ++i) {
            gaps.push_back(Milliseconds(wire[i].time - wire[i - 1].time));
        }
        rig.service.ClearWire(rig.device);
        while (rig.form->PendingLongMessages() != 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
    }
    ReportSpread(state, "gap_ms", gaps);
}
BENCHMARK(WindowBulkSendWireGaps)->Unit(benchmark::kMillisecond)->Iterations(30);

// One drag step of the window's clock divider label: mouse move, the label's new state, the
// real snpotlab3Change (byte written, clock preset selected, message sent), until the bytes are
// on the wire.
void WindowLabelStepToWire(benchmark::State& state) {
    WindowRig rig;
    auto* label = rig.form->findChild<controls::Tsnpotlab*>(QStringLiteral("snpotlab3"));
    if (label == nullptr || !QTest::qWaitForWindowExposed(rig.form.get())) {
        state.SkipWithError("no divider label on an exposed window");
        return;
    }
    std::vector<double> handled;
    std::vector<double> onWire;
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 100});
    int y = 60;
    std::size_t sent = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, y});
        const Clock::time_point back = Clock::now();
        ++sent;
        rig.service.WaitForWire(rig.device, sent);
        const Clock::time_point wire = rig.service.Wire(rig.device).back().time;
        state.SetIterationTime(std::chrono::duration<double>(wire - start).count());
        handled.push_back(Milliseconds(back - start));
        onWire.push_back(Milliseconds(wire - start));
        y = y == 60 ? 90 : 60;
        while (rig.form->PendingLongMessages() != 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, y});
    ReportSpread(state, "handled_ms", handled);
    ReportSpread(state, "wire_ms", onWire);
}
BENCHMARK(WindowLabelStepToWire)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// How long the window's thread is held by the autosave during a drag: the mouse button stays
// down on the clock divider label, one step edits the preset, and the autosave writes the presets
// 800 ms later. Each iteration is one step and the window's event loop until the autosave has
// run; the time is the longest stretch the loop spent in one pass after the step's own repaint,
// which is the autosave's (nothing else is due then). The preset file lies on the disk the
// temporary folder is on.
void AutosaveHoldsTheWindowThread(benchmark::State& state) {
    WindowRig rig;
    auto* label = rig.form->findChild<controls::Tsnpotlab*>(QStringLiteral("snpotlab3"));
    if (label == nullptr || !QTest::qWaitForWindowExposed(rig.form.get())) {
        state.SkipWithError("no divider label on an exposed window");
        return;
    }
    const auto pass = [] {
        const Clock::time_point start = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return Clock::now() - start;
    };
    const auto loopFor = [](std::chrono::milliseconds time, const auto& each) {
        const Clock::time_point end = Clock::now() + time;
        while (Clock::now() < end) {
            each();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    std::vector<double> held;
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 100});
    int y = 60;
    for (auto _ : state) {
        SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, y});
        y = y == 60 ? 90 : 60;
        loopFor(std::chrono::milliseconds(200), [&] { static_cast<void>(pass()); });
        Clock::duration longest{};
        loopFor(std::chrono::milliseconds(900), [&] { longest = std::max(longest, pass()); });
        state.SetIterationTime(std::chrono::duration<double>(longest).count());
        held.push_back(Milliseconds(longest));
    }
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, y});
    ReportSpread(state, "held_ms", held);
}
BENCHMARK(AutosaveHoldsTheWindowThread)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // The window reads and writes the per-user settings: keep the user's own out of reach.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
