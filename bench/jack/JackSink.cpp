/*
 * A JACK client with one MIDI input records the absolute frame at which each message arrives. Its
 * process callback writes those frames into a fixed ring and advances `written_`. The benchmark
 * thread owns `read_` and moves it with `Clear` before a send and `Take` after it. `GapsMs` and
 * `Median` turn the taken frames into the figures.
 */
#include "JackSink.h"

#include <algorithm>
#include <jack/midiport.h>
#include <thread>

namespace zelton::bench {

JackSink::JackSink(const std::string& clientName) {
    jack_status_t status{};
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) {
        return;
    }
    jack_port_t* port =
        jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // If registration or either callback fails, `port_` stays null, so `Ok()` is false; the open
    // client is still closed by the destructor.
    if (port == nullptr || jack_set_process_callback(client_, &JackSink::Process, this) != 0 ||
        jack_set_xrun_callback(client_, &JackSink::Xrun, this) != 0) {
        return;
    }
    port_ = port;
    // Activation failing also clears `port_`, so `Ok()` depends on every step succeeding.
    if (jack_activate(client_) != 0) {
        port_ = nullptr;
    }
}

JackSink::~JackSink() {
    if (client_ != nullptr) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

std::string JackSink::PortName() const {
    return port_ != nullptr ? jack_port_name(port_) : "";
}

double JackSink::SampleRate() const {
    return static_cast<double>(jack_get_sample_rate(client_));
}

unsigned JackSink::Period() const {
    return client_ != nullptr ? jack_get_buffer_size(client_) : 0;
}

std::vector<std::uint32_t> JackSink::Take(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 200 µs until `count` unread frames exist or the deadline passes.
    while (written_.load() - read_ < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::vector<std::uint32_t> taken;
    const std::uint64_t written = written_.load();
    // Stops at `count`, so anything more that arrived stays unread for the next `Take` or `Clear`.
    while (read_ < written && taken.size() < count) {
        taken.push_back(frames_[read_++ % kCapacity]);
    }
    return taken;
}

void JackSink::Clear() {
    read_ = written_.load();
}

int JackSink::Process(jack_nframes_t frames, void* self) {
    auto* sink = static_cast<JackSink*>(self);
    void* buffer = jack_port_get_buffer(sink->port_, frames);
    // `event.time` is an offset within this period, so adding the cycle's first frame gives the
    // absolute arrival frame: 48000 + 10 gives 48010.
    const jack_nframes_t start = jack_last_frame_time(sink->client_);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    std::uint64_t written = sink->written_.load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0) {
            sink->frames_[written % kCapacity] = start + event.time;
            // The release store publishes the slot written above before `Take` can read it.
            sink->written_.store(++written, std::memory_order_release);
        }
    }
    return 0;
}

int JackSink::Xrun(void* self) {
    static_cast<JackSink*>(self)->xruns_.fetch_add(1);
    return 0;
}

std::vector<double> GapsMs(const std::vector<std::uint32_t>& frames, double sampleRate) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // The signed cast keeps a gap across frame-counter wraparound small: 0xFFFFFFF0 to 0x10 is
        // 32 frames, 0.667 ms at 48 kHz.
        gaps.push_back(static_cast<double>(static_cast<std::int32_t>(frames[i] - frames[i - 1])) *
                       1000.0 / sampleRate);
    }
    return gaps;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // With four values, this averages the second and third after sorting.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace zelton::bench
