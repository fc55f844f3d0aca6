/*
 * Receives MIDI from a JACK source port through an input port registered on the shared client. The
 * process callback copies each event into a lock-free ring as a 32-bit length followed by the
 * bytes, and a thread of the port reads whole messages back and hands them to `deliver`. Events
 * that find the ring full are counted in `lost_`, and the reader calls `overrun` before the next
 * message it delivers. The destructor stops the callback, then the thread, before the port and
 * ring go.
 */
#include "midi/jack/JackInputPort.h"

#include <chrono>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <vector>

namespace zelton::midi::jack {

JackInputPort::JackInputPort(JackClient& client, Deliver deliver, Overrun overrun)
    : client_(client), deliver_(std::move(deliver)), overrun_(std::move(overrun)) {}

std::unique_ptr<JackInputPort> JackInputPort::Open(JackClient& client, const std::string& source,
                                                   const std::string& portName, Deliver deliver,
                                                   Overrun overrun, MMRESULT& result) {
    // Every early null return that sets no code of its own reports the device as gone.
    result = MIDIERR_NODEVICE;
    if (!client.Connect()) {
        return nullptr;
    }
    jack_client_t* raw = client.Raw();
    if (jack_port_by_name(raw, source.c_str()) == nullptr) {
        return nullptr;
    }
    auto port = std::unique_ptr<JackInputPort>(
        new JackInputPort(client, std::move(deliver), std::move(overrun)));
    port->ring_ = jack_ringbuffer_create(kRingBytes);
    if (port->ring_ == nullptr) {
        result = MMSYSERR_NOMEM;
        return nullptr;
    }
    // Touched by the real-time thread: kept in memory.
    jack_ringbuffer_mlock(port->ring_);
    port->port_ = client.RegisterPort(portName, JackPortIsInput);
    if (port->port_ == nullptr) {
        result = client.Gone() ? MIDIERR_NODEVICE : MMSYSERR_ALLOCATED;
        return nullptr;
    }
    port->thread_ = std::thread([p = port.get()] { p->Run(); });
    // A null return from here on leaves cleanup to the destructor, which joins the thread just
    // started.
    if (!client.ConnectPorts(source, jack_port_name(port->port_)) || !client.AddProcessor(*port)) {
        return nullptr;
    }
    // Set only once `AddProcessor` succeeded, so the destructor removes only a processor that was
    // added.
    port->processing_ = true;
    if (!client.WaitCycles(2)) {
        return nullptr;
    }
    result = MMSYSERR_NOERROR;
    return port;
}

// Removing the processor first stops `Process` writing into the ring, and joining the thread stops
// reads, so the ring is freed last.
JackInputPort::~JackInputPort() {
    if (processing_) {
        client_.RemoveProcessor(*this);
    }
    if (thread_.joinable()) {
        stop_.store(true);
        wake_.release();
        thread_.join();
    }
    // A server that went away or answers nothing is not asked.
    client_.UnregisterPort(port_);
    if (ring_ != nullptr) {
        jack_ringbuffer_free(ring_);
    }
}

void JackInputPort::Process(const JackCycle& cycle) noexcept {
    void* buffer = jack_port_get_buffer(port_, cycle.frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    bool stored = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) {
            continue;
        }
        const auto size = static_cast<std::uint32_t>(event.size);
        // A 3-byte message needs 4 + 3 = 7 free bytes. When they are not there, it is dropped
        // whole, so the ring never holds a partial message.
        if (jack_ringbuffer_write_space(ring_) < sizeof size + size) {
            lost_.fetch_add(1);
            continue;
        }
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&size), sizeof size);
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(event.buffer), size);
        stored = true;
    }
    // One wake for each cycle that stored anything, since the reader drains everything there.
    if (stored) {
        wake_.release();
    }
}

void JackInputPort::Run() {
    std::vector<std::uint8_t> message;
    message.reserve(kRingBytes);
    std::uint64_t lostSeen = 0;
    while (!stop_.load()) {
        // The 50 ms bound makes the loop check `stop_` even when no wake comes.
        static_cast<void>(wake_.try_acquire_for(std::chrono::milliseconds(50)));
        std::uint32_t size = 0;
        // The writer puts the length before the bytes: a message counts once both are there.
        while (jack_ringbuffer_read_space(ring_) >= sizeof size) {
            jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&size), sizeof size);
            if (jack_ringbuffer_read_space(ring_) < sizeof size + size) {
                break;
            }
            // Messages lost before this one (the ring was full) break what was under way.
            if (const std::uint64_t lost = lost_.load(); lost != lostSeen) {
                lostSeen = lost;
                overrun_();
            }
            jack_ringbuffer_read_advance(ring_, sizeof size);
            message.resize(size);
            jack_ringbuffer_read(ring_, reinterpret_cast<char*>(message.data()), size);
            if (!stop_.load()) {
                deliver_(message);
            }
        }
    }
}

} // namespace zelton::midi::jack
