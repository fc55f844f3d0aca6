/*
 * Gates the port thread's deliveries into the endpoint with two flags, so Start and Reset can
 * change the endpoint only while that thread is outside it. Deliveries before Start or after
 * Quiesce are dropped. The endpoint is given times in milliseconds since the last Start.
 */
#include "midi/rtmidi/RtMidiInputDevice.h"

#include <thread>

namespace zelton::midi::rtmidi {

// JACK and the ALSA sequencer both deliver one message an event, System Exclusive data in chunks.
InputDevice::InputDevice(service::CallbackTarget target)
    : endpoint_(service::Framing::Events, target) {}

InputDevice::~InputDevice() {
    // No delivery may be inside the endpoint while the ports are torn down.
    Quiesce();
    // Destroying the port stops its thread for good.
    jackPort_.reset();
    alsaPort_.reset();
}

void InputDevice::Attach(std::unique_ptr<AlsaInputPort> port) {
    alsaPort_ = std::move(port);
}

void InputDevice::Attach(std::unique_ptr<jack::JackInputPort> port) {
    jackPort_ = std::move(port);
}

void InputDevice::Start() {
    Quiesce();
    startTime_ = Clock::now(); // published by the store below
    endpoint_.Reset(0);
    // The flag is set last, after the endpoint was reset, so no delivery meets the previous run's
    // state.
    accepting_.store(true, std::memory_order_seq_cst);
}

void InputDevice::Reset() {
    Quiesce();
    const std::uint32_t time = Elapsed();
    endpoint_.Reset(time);
    endpoint_.ReturnBuffers(time);
}

void InputDevice::Quiesce() {
    accepting_.store(false, std::memory_order_seq_cst);
    while (busy_.load(std::memory_order_seq_cst)) {
        std::this_thread::yield();
    }
}

std::uint32_t InputDevice::Elapsed() const {
    // The cast to 32 bits wraps after about 49.7 days of milliseconds.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startTime_).count());
}

template <typename Action> void InputDevice::WhileAccepting(Action&& action) {
    busy_.store(true, std::memory_order_seq_cst);
    if (accepting_.load(std::memory_order_seq_cst)) {
        action(Elapsed());
    }
    busy_.store(false, std::memory_order_seq_cst);
}

void InputDevice::Receive(std::span<const std::uint8_t> event) {
    WhileAccepting([&](std::uint32_t time) { endpoint_.Receive(event, time); });
}

void InputDevice::Interrupted(bool overrun) {
    WhileAccepting([&](std::uint32_t time) {
        // An overrun is recorded as lost input. Otherwise the device came back, and the endpoint
        // is reset at that time.
        if (overrun) {
            endpoint_.Lost(time);
        } else {
            endpoint_.Reset(time);
        }
    });
}

} // namespace zelton::midi::rtmidi
