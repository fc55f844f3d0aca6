#include "midi/rtmidi/RtMidiInputDevice.h"

#include <span>
#include <thread>

namespace zelton::midi::rtmidi {

InputDevice::InputDevice(service::CallbackTarget target) : target_(target) {}

InputDevice::~InputDevice() {
    Quiesce();
    // Destroying the port stops its thread for good.
    jackPort_.reset();
    port_.reset();
}

void InputDevice::Attach(std::unique_ptr<RtMidiIn> port) {
    port_ = std::move(port);
}

void InputDevice::Attach(std::unique_ptr<jack::JackInputPort> port) {
    jackPort_ = std::move(port);
}

void InputDevice::OnMessage(double /*deltaSeconds*/, std::vector<unsigned char>* message,
                            void* self) {
    if (message != nullptr) {
        static_cast<InputDevice*>(self)->Receive(
            {reinterpret_cast<const std::uint8_t*>(message->data()), message->size()});
    }
}

void InputDevice::Start() {
    startTime_ = Clock::now(); // published by the store below
    stream_.Reset();
    accepting_.store(true, std::memory_order_seq_cst);
}

void InputDevice::Reset() {
    Quiesce();
    stream_.Reset();
    const std::uint32_t time = Elapsed();
    buffers_.ReturnAll([&](MIDIHDR* header) {
        target_(MIM_LONGDATA, reinterpret_cast<std::uintptr_t>(header), time);
    });
}

void InputDevice::Quiesce() {
    accepting_.store(false, std::memory_order_seq_cst);
    while (busy_.load(std::memory_order_seq_cst)) {
        std::this_thread::yield();
    }
}

std::uint32_t InputDevice::Elapsed() const {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startTime_).count());
}

void InputDevice::Receive(std::span<const std::uint8_t> message) {
    busy_.store(true, std::memory_order_seq_cst);
    if (accepting_.load(std::memory_order_seq_cst)) {
        const std::uint32_t time = Elapsed();
        // A System Exclusive message may come in pieces, with real-time bytes between them; the
        // buffers continue where its earlier bytes went, and without a buffer the rest is lost.
        stream_.Feed(
            message, [&](std::uint32_t packed) { target_(MIM_DATA, packed, time); },
            [&](std::span<const std::uint8_t> bytes, bool ends) {
                static_cast<void>(buffers_.Fill(bytes, ends, [&](MIDIHDR* header) {
                    target_(MIM_LONGDATA, reinterpret_cast<std::uintptr_t>(header), time);
                }));
            });
    }
    busy_.store(false, std::memory_order_seq_cst);
}

} // namespace zelton::midi::rtmidi
