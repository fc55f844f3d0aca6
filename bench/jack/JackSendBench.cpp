// What a musician waits for through JACK, each figure against its anchor in the same run:
// - the span of a bulk send (first to last of the 17 messages) and its gaps as a receiving
//   client sees them, against the floor of 16 gaps of 5 ms or a period, whichever is longer (a
//   message a cycle at most), and a naive RtMidi sender;
// - how long the window's thread is held by one real-time edit (PutLong), against a queued send
//   (RtMidi's sendMessage, which only writes into its ring);
// - the wall time of a `zelton-preset send` process against a naive sender process.
// Runs against the JACK server that JACK_DEFAULT_SERVER names (start a private one with the
// dummy driver at 48 kHz, for the figures of record at 64, 256 and 1024 frames), or through
// pw-jack against PipeWire at its quantum.

#include "JackSink.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/RtMidiService.h"
#include "protocol/Pacing.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <rtmidi/RtMidi.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Built against a MIDI layer without the port's own pause the paced send pauses as the program
// then did: a busy wait from the moment PutLong returned.
#if __has_include("midi/jack/JackClient.h")
#define ZELTON_BENCH_PORT_PAUSE 1
#endif

extern char** environ;

using namespace zelton;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 17;

std::array<std::uint8_t, 8> Parameter(int i) {
    return {0xF0, 0x70, 0x7D, 0x00, static_cast<std::uint8_t>(35 + i), 0x00, 0x01, 0xF7};
}

std::string ClientName(const char* role) {
    return std::string("bench-") + role + "-" + std::to_string(::getpid());
}

// The output port of the program over the system service, open on the sink.
struct ProgramRig {
    explicit ProgramRig(const std::string& sinkPort)
        : service(midi::RtMidiService::Options{ClientName("zelton"), false, true}), port(service) {
        try {
            port.SetProductName(sinkPort);
            opened = port.Open();
        } catch (const std::exception&) {
            opened = false;
        }
    }
    void Pause(int ms) {
#ifdef ZELTON_BENCH_PORT_PAUSE
        port.Pause(ms);
#else
        protocol::WaitMilliseconds(ms);
#endif
    }
    // The bulk send as the editor makes it: a paced run where the device paces by itself.
    void SendPreset() {
        std::vector<protocol::ConverterMessage> messages;
        for (int i = 0; i < kMessages; ++i) {
            messages.push_back(Parameter(i));
        }
        if (port.PutPacedRun(messages, protocol::kParameterPauseMs, {})) {
            Pause(protocol::kParameterPauseMs);
            return;
        }
        for (const protocol::ConverterMessage& message : messages) {
            port.PutLong(message.data(), 8);
            Pause(protocol::kParameterPauseMs);
        }
    }
    midi::RtMidiService service;
    midi::TMidiOutput port;
    bool opened = false;
};

// RtMidi's JACK output as a naive program uses it.
struct NaiveRig {
    explicit NaiveRig(const std::string& sinkPort) : out(RtMidi::UNIX_JACK, ClientName("naive")) {
        for (unsigned int i = 0; i < out.getPortCount(); ++i) {
            if (out.getPortName(i) == sinkPort) {
                out.openPort(i, "out");
                opened = true;
            }
        }
        // The connection joins the graph at a later cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    void Send(int i) {
        const auto bytes = Parameter(i);
        out.sendMessage(bytes.data(), bytes.size());
    }
    RtMidiOut out;
    bool opened = false;
};

struct SendFigures {
    std::vector<double> spans;
    std::vector<double> minGaps;
    void Add(const std::vector<std::uint32_t>& frames, double rate) {
        if (frames.size() != kMessages) {
            return;
        }
        const std::vector<double> gaps = bench::GapsMs(frames, rate);
        double span = 0;
        double minGap = 1e9;
        for (const double gap : gaps) {
            span += gap;
            minGap = std::min(minGap, gap);
        }
        spans.push_back(span);
        minGaps.push_back(minGap);
    }
};

// The bulk send of the program (the 17 messages, each followed by the paced send's pause) and
// the naive sender's, in alternation; the counters are medians at the receiving client.
void BM_BulkSendSpan(benchmark::State& state) {
    bench::JackSink sink(ClientName("sink"));
    if (!sink.Ok()) {
        state.SkipWithError("no JACK server (JACK_DEFAULT_SERVER)");
        return;
    }
    ProgramRig program(sink.PortName());
    NaiveRig naive(sink.PortName());
    if (!program.opened || !naive.opened) {
        state.SkipWithError("cannot open the sink");
        return;
    }
    const double rate = sink.SampleRate();
    SendFigures ours;
    SendFigures theirs;
    int failures = 0;
    for (auto _ : state) {
        sink.Clear();
        const Clock::time_point start = Clock::now();
        try {
            program.SendPreset();
        } catch (const std::exception&) {
            ++failures; // an xrun may have dropped one: the send says so
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ours.Add(sink.Take(kMessages, std::chrono::seconds(2)), rate);
        program.port.ProcessNotices();

        sink.Clear();
        for (int i = 0; i < kMessages; ++i) {
            naive.Send(i);
            protocol::WaitMilliseconds(protocol::kParameterPauseMs);
        }
        theirs.Add(sink.Take(kMessages, std::chrono::seconds(2)), rate);
    }
    const double period = 1000.0 * sink.Period() / rate;
    state.counters["span_ms"] = bench::Median(ours.spans);
    state.counters["min_gap_ms"] = bench::Median(ours.minGaps);
    state.counters["floor_ms"] = 16 * std::max<double>(protocol::kParameterPauseMs, period);
    state.counters["goal_ms"] = 16 * std::max(5.02, period) + period;
    state.counters["period_ms"] = period;
    state.counters["naive_span_ms"] = bench::Median(theirs.spans);
    state.counters["naive_min_gap_ms"] = bench::Median(theirs.minGaps);
    state.counters["failed_sends"] = failures;
    state.counters["xruns"] = sink.Xruns();
    double worstGap = 1e9;
    for (const double gap : ours.minGaps) {
        worstGap = std::min(worstGap, gap);
    }
    state.counters["smallest_gap_ms"] = ours.minGaps.empty() ? 0 : worstGap;
    state.counters["longest_span_ms"] =
        ours.spans.empty() ? 0 : *std::max_element(ours.spans.begin(), ours.spans.end());
}
BENCHMARK(BM_BulkSendSpan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One real-time edit: the time PutLong holds the calling (window) thread, against a queued send
// (RtMidi's sendMessage only writes into its ring), edits 20 ms apart as a drag makes them.
void BM_RealTimeEditHoldsTheThread(benchmark::State& state) {
    bench::JackSink sink(ClientName("sink"));
    if (!sink.Ok()) {
        state.SkipWithError("no JACK server (JACK_DEFAULT_SERVER)");
        return;
    }
    ProgramRig program(sink.PortName());
    NaiveRig naive(sink.PortName());
    if (!program.opened || !naive.opened) {
        state.SkipWithError("cannot open the sink");
        return;
    }
    std::vector<double> ours;
    std::vector<double> queued;
    int failures = 0;
    int i = 0;
    for (auto _ : state) {
        const auto bytes = Parameter(i++ % kMessages);
        const Clock::time_point start = Clock::now();
        try {
            program.port.PutLong(bytes.data(), 8);
        } catch (const std::exception&) {
            ++failures;
        }
        const double held = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(held);
        ours.push_back(held * 1e3);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        program.port.ProcessNotices();

        const Clock::time_point before = Clock::now();
        naive.Send(0);
        queued.push_back(std::chrono::duration<double>(Clock::now() - before).count() * 1e3);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    state.counters["held_ms_median"] = bench::Median(ours);
    state.counters["held_ms_max"] = *std::max_element(ours.begin(), ours.end());
    state.counters["queued_ms_median"] = bench::Median(queued);
    state.counters["failed_sends"] = failures;
}
BENCHMARK(BM_RealTimeEditHoldsTheThread)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

double RunProcess(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    std::vector<std::string> copy = words;
    for (std::string& word : copy) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// `zelton-preset send` and the naive sender as whole processes, in alternation.
void BM_PresetSendProcess(benchmark::State& state) {
    bench::JackSink sink(ClientName("sink"));
    if (!sink.Ok()) {
        state.SkipWithError("no JACK server (JACK_DEFAULT_SERVER)");
        return;
    }
    const std::string file = "/tmp/" + ClientName("preset") + ".ZN3";
    {
        std::ofstream out(file, std::ios::binary);
        const std::array<char, 17> preset{};
        out.write(preset.data(), preset.size());
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        const double send =
            RunProcess({ZELTON_PRESET_PROGRAM, "send", file, "--port", sink.PortName()});
        const double naive = RunProcess({ZELTON_NAIVE_SENDER_PROGRAM, sink.PortName()});
        if (send < 0 || naive < 0) {
            state.SkipWithError("a sender failed");
            break;
        }
        state.SetIterationTime(send);
        ours.push_back(send * 1e3);
        theirs.push_back(naive * 1e3);
    }
    std::remove(file.c_str());
    state.counters["send_ms"] = bench::Median(ours);
    state.counters["naive_ms"] = bench::Median(theirs);
    state.counters["ratio"] = bench::Median(ours) / bench::Median(theirs);
}
BENCHMARK(BM_PresetSendProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

BENCHMARK_MAIN();
