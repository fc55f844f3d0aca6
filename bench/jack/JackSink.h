#pragma once
// The converter's stand-in for the JACK benchmarks: a JACK client of the benchmark's own with
// one MIDI input, recording the frame at which each message arrived.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <jack/jack.h>
#include <string>
#include <vector>

namespace zelton::bench {

class JackSink {
public:
    // Opens on the server JACK_DEFAULT_SERVER names (or, through pw-jack, on PipeWire); Ok() is
    // false without one.
    explicit JackSink(const std::string& clientName);
    ~JackSink();
    JackSink(const JackSink&) = delete;
    JackSink& operator=(const JackSink&) = delete;

    [[nodiscard]] bool Ok() const { return port_ != nullptr; }
    [[nodiscard]] std::string PortName() const;
    [[nodiscard]] double SampleRate() const;
    // Frames per period (PipeWire's quantum) now.
    [[nodiscard]] unsigned Period() const;
    // The arrival frames of the next `count` messages (waits up to `timeout`); fewer on timeout.
    std::vector<std::uint32_t> Take(std::size_t count, std::chrono::milliseconds timeout);
    // Forgets what arrived so far.
    void Clear();
    [[nodiscard]] unsigned Xruns() const { return xruns_.load(); }

private:
    static int Process(jack_nframes_t frames, void* self);
    static int Xrun(void* self);

    static constexpr std::size_t kCapacity = 1 << 14;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::array<std::uint32_t, kCapacity> frames_{};
    std::atomic<std::uint64_t> written_{0};
    std::uint64_t read_ = 0;
    std::atomic<unsigned> xruns_{0};
};

// Gaps between consecutive arrival frames, in milliseconds.
std::vector<double> GapsMs(const std::vector<std::uint32_t>& frames, double sampleRate);
double Median(std::vector<double> values);

} // namespace zelton::bench
