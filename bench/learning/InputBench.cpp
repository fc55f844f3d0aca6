// The MIDI input path under a flood: a thread injects short messages into the virtual service as
// fast as it can, the service's thread calls the port's callback, and this thread (the window's,
// with Qt's event loop) reads the event buffer through the window's InputMonitor while a 10 ms
// timer stands for the window's own work. The thread injects in bursts of 4096 and waits for the
// service to deliver each burst. Reported per run:
//
//   read_per_s       records the reader took out per second of flood
//   offered_per_s    messages the service delivered to the callback per second
//   stored_percent   of those, the share that found room in the buffer
//   timer_late_max_ms  the worst lateness of the 10 ms timer: how long the window was kept busy
//   rss_growth_kb    resident memory after the flood minus before it (flat: about 0)
//
// and, for the window's thread alone, the time to read one full buffer (records_per_s).
//
//   input_bench
//   input_bench --benchmark_filter=Flood/200000

#include "editor/learning/InputMonitor.h"
#include "editor/learning/MidiLearn.h"
#include "midi/EventBuffer.h"
#include "midi/MidiInput.h"
#include "midi/virtual/VirtualMidiService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace zelton;
using Clock = std::chrono::steady_clock;

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (static_cast<long>(sysconf(_SC_PAGESIZE)) / 1024);
}

constexpr std::uint64_t kBurst = 4096;

void BM_Flood(benchmark::State& state) {
    const auto count = static_cast<std::uint64_t>(state.range(0));
    midi::VirtualMidiService service;
    const int keyboard = service.AddInputDevice("Keyboard");
    midi::TMidiInput port(service);
    editor::MidiLearn learn;
    std::uint64_t activity = 0;
    editor::InputMonitor monitor(port, learn, [&] { ++activity; }, {});
    port.Open();
    port.Start();

    double readPerSecond = 0;
    double storedPercent = 0;
    double offeredPerSecond = 0;
    double lateMax = 0;
    long rssBefore = ResidentKilobytes();
    long rssGrowth = 0;
    for (auto _ : state) {
        const std::uint64_t readBefore = monitor.RecordsRead();
        std::atomic<bool> injected{false};
        const auto start = Clock::now();
        std::thread player([&] {
            // In bursts, so that the virtual service's own queue of deliveries stays small and
            // the memory measured is the input path's.
            for (std::uint64_t i = 0; i < count; ++i) {
                service.InjectShort(keyboard, 0xB0, static_cast<std::uint8_t>(i & 0x7F), 64);
                if (i % kBurst == kBurst - 1) {
                    service.WaitIdle();
                }
            }
            injected = true;
        });
        // The window's own work: a timer every 10 ms, and how late it comes. The event loop
        // runs as the window's does, until the flood is over.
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
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        QCoreApplication::processEvents();
        port.ProcessNotices();
        tick.stop();
        player.join();
        state.SetIterationTime(seconds);
        const auto read = static_cast<double>(monitor.RecordsRead() - readBefore);
        readPerSecond = read / seconds;
        offeredPerSecond = static_cast<double>(count) / seconds;
        storedPercent = 100.0 * read / static_cast<double>(count);
        lateMax = std::max(lateMax, static_cast<double>(late));
        rssGrowth = ResidentKilobytes() - rssBefore;
    }
    state.counters["read_per_s"] = readPerSecond;
    state.counters["offered_per_s"] = offeredPerSecond;
    state.counters["stored_percent"] = storedPercent;
    state.counters["timer_late_max_ms"] = lateMax;
    state.counters["rss_growth_kb"] = static_cast<double>(rssGrowth);
    state.counters["buffer_left"] = port.MessageCount();
    port.Close();
}
BENCHMARK(BM_Flood)->Arg(200000)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMillisecond);

// The window thread's share alone: reading one full buffer (1024 records) with a list armed that
// waits for a Control Change that never comes. records_per_s is what the window can take when it
// has the processor.
void BM_ReadFullBuffer(benchmark::State& state) {
    midi::VirtualMidiService service;
    const int keyboard = service.AddInputDevice("Keyboard");
    midi::TMidiInput port(service);
    editor::MidiLearn learn;
    editor::InputMonitor monitor(port, learn, [] {}, {});
    port.Open();
    port.Start();
    const std::uint16_t capacity = port.Buffer()->Capacity();
    std::uint64_t records = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (std::uint16_t i = 0; i < capacity; ++i) {
            service.InjectShort(keyboard, 0x90, static_cast<std::uint8_t>(i & 0x7F), 64);
        }
        service.WaitIdle();
        learn.Arm({editor::LearnKind::Controller, 0});
        const auto start = Clock::now();
        monitor.Read();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
        records += capacity;
        port.ProcessNotices(); // the notices of the records already read find nothing
    }
    state.counters["records_per_s"] = static_cast<double>(records) / seconds;
    port.Close();
}
BENCHMARK(BM_ReadFullBuffer)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
