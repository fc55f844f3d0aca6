// How long bytes take from the output port to the wire of the virtual service, and how evenly a
// paced bulk send of 17 messages comes out.
//
//   midi_bench                       all of them
//   midi_bench --benchmark_filter=Paced

#include "midi/MidiOutput.h"
#include "midi/virtual/VirtualMidiService.h"
#include "protocol/Pacing.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using namespace zelton;
using Clock = std::chrono::steady_clock;

constexpr std::array<std::uint8_t, 8> kParameterMessage = {0xF0, 0x70, 0x7D, 0x00,
                                                           0x2E, 0x01, 0x08, 0xF7};

// An open port on a virtual device. Without an event loop the port handles its done notices
// when asked (ProcessNotices) or when it has to wait for them.
struct OpenPort {
    OpenPort() : device(service.AddOutputDevice("Zelton MIDI")) {
        port.SetDeviceID(device);
        port.Open();
    }
    // Releases the copies of messages already done, outside the timed part.
    void Settle() {
        service.WaitIdle();
        port.ProcessNotices();
        service.ClearWire(device);
        service.ClearCalls();
    }

    midi::VirtualMidiService service;
    int device;
    midi::TMidiOutput port{service};
};

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// From the PutLong call to the bytes leaving the service's thread.
void BM_PutLongToWire(benchmark::State& state) {
    OpenPort open;
    for (auto _ : state) {
        const auto start = Clock::now();
        open.port.PutLong(kParameterMessage.data(), kParameterMessage.size());
        open.service.WaitForWire(open.device, 1);
        state.SetIterationTime(Seconds(open.service.Wire(open.device).front().time - start));
        state.PauseTiming();
        open.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PutLongToWire)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The PutLong call alone: copy, prepare, queue, return.
void BM_PutLongCall(benchmark::State& state) {
    OpenPort open;
    for (auto _ : state) {
        const auto start = Clock::now();
        open.port.PutLong(kParameterMessage.data(), kParameterMessage.size());
        state.SetIterationTime(Seconds(Clock::now() - start));
        state.PauseTiming();
        open.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PutLongCall)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From the PutShort call to the bytes on the wire (short messages go out in the call).
void BM_PutShortToWire(benchmark::State& state) {
    OpenPort open;
    for (auto _ : state) {
        const auto start = Clock::now();
        open.port.PutShort(0xBF, 0x1F, 0x01);
        state.SetIterationTime(Seconds(open.service.Wire(open.device).front().time - start));
        state.PauseTiming();
        open.service.ClearWire(open.device);
        open.service.ClearCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PutShortToWire)->UseManualTime()->Unit(benchmark::kMicrosecond);

void SetGapCounters(benchmark::State& state, const char* name, std::vector<double> gaps) {
    if (gaps.empty()) {
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters[std::string(name) + "_min_ms"] = gaps.front();
    state.counters[std::string(name) + "_median_ms"] = gaps[gaps.size() / 2];
    state.counters[std::string(name) + "_max_ms"] = gaps.back();
}

// A bulk send: 17 PutLong, each followed by the 5 ms pause. The gaps between the messages on
// the wire (as the device sees them) and between the PutLong calls (as the sender paces them).
void BM_PacedSendGaps(benchmark::State& state) {
    OpenPort open;
    std::vector<double> wireGaps;
    std::vector<double> callGaps;
    for (auto _ : state) {
        for (int i = 0; i < 17; ++i) {
            open.port.PutLong(kParameterMessage.data(), kParameterMessage.size());
            protocol::WaitMilliseconds(protocol::kParameterPauseMs);
        }
        state.PauseTiming();
        open.service.WaitForWire(open.device, 17);
        const auto wire = open.service.Wire(open.device);
        for (std::size_t i = 1; i < wire.size(); ++i) {
            wireGaps.push_back(
                std::chrono::duration<double, std::milli>(wire[i].time - wire[i - 1].time).count());
        }
        std::vector<Clock::time_point> calls;
        for (const auto& call : open.service.Calls()) {
            if (call.call == midi::VirtualMidiService::Call::OutLongMsg) {
                calls.push_back(call.time);
            }
        }
        for (std::size_t i = 1; i < calls.size(); ++i) {
            callGaps.push_back(
                std::chrono::duration<double, std::milli>(calls[i] - calls[i - 1]).count());
        }
        open.Settle();
        state.ResumeTiming();
    }
    SetGapCounters(state, "wire_gap", std::move(wireGaps));
    SetGapCounters(state, "call_gap", std::move(callGaps));
}
BENCHMARK(BM_PacedSendGaps)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
