// The MIDI monitor must never slow the sending nor let a flood of input take the window:
//
// BM_BulkSendSpan: the editor's bulk send through JACK (PresetTransfer over the output port, as
//   the send button runs it), its span from first to last message at a receiving client, with
//   the monitor open (the log watching the port, its window shown and taking the rows) and
//   without (no watch, no window), in alternation. span_ms and span_monitor_ms are the medians,
//   ratio their quotient; the 16 x 5 ms floor beside them.
// BM_InputFlood/MODE/COUNT: COUNT Control Changes flooded into the window's input reader, as
//   input_bench makes it: MODE 0 the reader alone (the anchor), 1 every message logged with the
//   monitor closed, 2 logged with the monitor's window shown and taking the rows.
//   timer_late_max_ms is how late a 10 ms timer of the window came at worst (the window thread
//   kept busy); rss_first_kb the memory the first flood added, rss_later_kb what the two floods
//   after it added (about 0 when memory is bounded); rows and dropped what the log kept and let
//   go.
// BM_MonitorTickUnderFlood: what one tick of the shown monitor costs the window thread when a
//   whole ring of rows came since the last one.
//
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen) or an X server; the send needs the
// JACK server that JACK_DEFAULT_SERVER names (a private one with the dummy driver, 64 frames at
// 48 kHz, for the figures of record).

#include "../jack/JackSink.h"
#include "editor/devices/MidiOutputPort.h"
#include "editor/editing/MessageSender.h"
#include "editor/editing/PresetTransfer.h"
#include "editor/learning/InputMonitor.h"
#include "editor/learning/MidiLearn.h"
#include "editor/monitor/MidiLog.h"
#include "editor/monitor/TMidiMonitor.h"
#include "midi/EventBuffer.h"
#include "midi/MidiInput.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/RtMidiService.h"
#include "midi/virtual/VirtualMidiService.h"
#include "preset/TsnParam.h"
#include "protocol/ShortMessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace zelton;
using Clock = std::chrono::steady_clock;

constexpr int kMessages = 17;

std::string ClientName(const char* role) {
    return std::string("bench-monitor-") + role + "-" + std::to_string(::getpid());
}

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (static_cast<long>(sysconf(_SC_PAGESIZE)) / 1024);
}

// The progress window left out: both halves of the comparison send without one.
class NoProgress final : public editor::BulkSendProgress {
public:
    void Show(int) override {}
    void Advance(int) override {}
    void Hide() override {}
};

// Lets the window's event loop run for a while: the monitor takes the rows, the port its done
// reports.
void RunEvents(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

double SpanMs(const std::vector<std::uint32_t>& frames, double rate) {
    if (frames.size() != kMessages) {
        return -1;
    }
    return 1000.0 * static_cast<double>(frames.back() - frames.front()) / rate;
}

void BM_BulkSendSpan(benchmark::State& state) {
    bench::JackSink sink(ClientName("sink"));
    if (!sink.Ok()) {
        state.SkipWithError("no JACK server (JACK_DEFAULT_SERVER)");
        return;
    }
    midi::RtMidiService service(midi::RtMidiService::Options{ClientName("editor"), false, true});
    midi::TMidiOutput output(service);
    try {
        output.SetProductName(sink.PortName());
    } catch (const std::exception&) {
        state.SkipWithError("the sink is not listed");
        return;
    }
    if (!output.Open()) {
        state.SkipWithError("cannot open the sink");
        return;
    }
    TsnParam store;
    editor::MidiOutputPort port(output);
    editor::MessageSender sender(port, [] { return true; });
    NoProgress progress;
    editor::PresetTransfer transfer(store, sender, {[] { return 0; }, [] { return 0; }}, progress);
    editor::MidiLog log;
    editor::TMidiMonitor monitor(log, QApplication::font());
    const double rate = sink.SampleRate();

    std::vector<double> plain;
    std::vector<double> monitored;
    int failures = 0;
    int lost = 0;
    for (auto _ : state) {
        for (const bool withMonitor : {false, true}) {
            output.SetWatch(withMonitor ? &log : nullptr);
            monitor.setVisible(withMonitor);
            RunEvents(std::chrono::milliseconds(150)); // shown, and its rows taken
            sink.Clear();
            const Clock::time_point start = Clock::now();
            try {
                transfer.SendAllParameters();
            } catch (const std::exception&) {
                ++failures; // a message the server ran too late to confirm
            }
            if (withMonitor) {
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            }
            const double span = SpanMs(sink.Take(kMessages, std::chrono::seconds(2)), rate);
            if (span < 0) {
                ++lost;
            } else {
                (withMonitor ? monitored : plain).push_back(span);
            }
            RunEvents(std::chrono::milliseconds(150)); // the monitor shows the send
        }
    }
    output.SetWatch(nullptr);
    state.counters["span_ms"] = bench::Median(plain);
    state.counters["span_monitor_ms"] = bench::Median(monitored);
    state.counters["ratio"] = bench::Median(monitored) / bench::Median(plain);
    state.counters["floor_ms"] = (kMessages - 1) * 5;
    state.counters["max_span_ms"] =
        plain.empty() ? 0 : *std::max_element(plain.begin(), plain.end());
    state.counters["max_span_monitor_ms"] =
        monitored.empty() ? 0 : *std::max_element(monitored.begin(), monitored.end());
    state.counters["rows"] = static_cast<double>(log.Size());
    state.counters["failed_sends"] = failures;
    state.counters["incomplete"] = lost;
    state.counters["xruns"] = sink.Xruns();
    output.Close();
}
BENCHMARK(BM_BulkSendSpan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr std::uint64_t kBurst = 4096;

void BM_InputFlood(benchmark::State& state) {
    const bool logged = state.range(0) >= 1;
    const bool shown = state.range(0) >= 2;
    const auto flood = static_cast<std::uint64_t>(state.range(1));
    midi::VirtualMidiService service;
    const int keyboard = service.AddInputDevice("Keyboard");
    midi::TMidiInput port(service);
    editor::MidiLearn learn;
    editor::InputMonitor reader(port, learn, [] {}, {});
    editor::MidiLog log;
    if (logged) {
        reader.OnRecord = [&](const midi::BufferedEvent& record) {
            const protocol::ShortMessage message =
                protocol::UnpackShortMessage(record.shortMessage);
            const std::array<std::uint8_t, 3> bytes = {message.status, message.data1,
                                                       message.data2};
            log.Received(bytes, port.ProductName());
        };
    }
    editor::TMidiMonitor monitor(log, QApplication::font());
    monitor.setVisible(shown);
    port.Open();
    port.Start();

    const long rssBefore = ResidentKilobytes();
    long rssFirst = 0;
    double lateMax = 0;
    double seconds = 0;
    for (auto _ : state) {
        if (seconds > 0 && rssFirst == 0) {
            rssFirst = ResidentKilobytes();
        }
        std::atomic<bool> injected{false};
        const auto start = Clock::now();
        std::thread player([&] {
            for (std::uint64_t i = 0; i < flood; ++i) {
                service.InjectShort(keyboard, 0xB0, static_cast<std::uint8_t>(i & 0x7F), 64);
                if (i % kBurst == kBurst - 1) {
                    service.WaitIdle();
                }
            }
            injected = true;
        });
        QEventLoop loop;
        QElapsedTimer since;
        since.start();
        qint64 late = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            late = std::max(late, since.elapsed() - 10);
            since.restart();
            if (injected && service.WaitIdle(std::chrono::milliseconds(0))) {
                loop.quit();
            }
        });
        tick.start(10);
        loop.exec();
        tick.stop();
        player.join();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
        lateMax = std::max(lateMax, static_cast<double>(late));
    }
    RunEvents(std::chrono::milliseconds(200)); // the shown window takes the last rows
    state.counters["read_per_s"] = static_cast<double>(reader.RecordsRead()) / seconds;
    state.counters["timer_late_max_ms"] = lateMax;
    // The first flood fills the ring and the table; the later ones must add nothing.
    state.counters["rss_first_kb"] = static_cast<double>(rssFirst - rssBefore);
    state.counters["rss_later_kb"] = static_cast<double>(ResidentKilobytes() - rssFirst);
    state.counters["rows"] = static_cast<double>(log.Size());
    state.counters["table_rows"] = monitor.Model().rowCount();
    state.counters["dropped"] = static_cast<double>(log.Dropped());
    port.Close();
}
BENCHMARK(BM_InputFlood)
    ->ArgsProduct({{0, 1, 2}, {200000, 1000000}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The window thread's share alone, the worst case of a flood: between two ticks of the shown
// monitor a whole ring of new rows came (10,000 in 100 ms), and the tick takes them in and
// repaints the table. tick_ms is what that costs the window thread once every 100 ms.
void BM_MonitorTickUnderFlood(benchmark::State& state) {
    editor::MidiLog log;
    editor::TMidiMonitor monitor(log, QApplication::font());
    monitor.show();
    RunEvents(std::chrono::milliseconds(100));
    const std::array<std::uint8_t, 3> note = {0x90, 0x3C, 0x64};
    std::vector<double> ticks;
    for (auto _ : state) {
        for (std::size_t i = 0; i < editor::MidiLog::kCapacity; ++i) {
            log.Received(note, "Keyboard");
        }
        const Clock::time_point start = Clock::now();
        monitor.Sync();
        monitor.Table()->viewport()->repaint();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        ticks.push_back(took * 1e3);
    }
    state.counters["tick_ms"] = bench::Median(ticks);
    state.counters["tick_ms_max"] = *std::max_element(ticks.begin(), ticks.end());
    state.counters["tick_period_ms"] = editor::kMonitorSyncMs;
}
BENCHMARK(BM_MonitorTickUnderFlood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
