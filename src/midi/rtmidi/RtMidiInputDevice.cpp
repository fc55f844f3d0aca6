#include "midi/rtmidi/RtMidiInputDevice.h"

#include "protocol/ShortMessage.h"

#include <thread>

namespace zelton::midi::rtmidi {

namespace {
constexpr std::uint8_t kSysexStart = 0xF0;
}

InputDevice::InputDevice(service::CallbackTarget target) : target_(target) {}

InputDevice::~InputDevice() {
    Quiesce();
    // Destroying the RtMidi port stops its thread (or JACK client) for good.
    port_.reset();
}

void InputDevice::Attach(std::unique_ptr<RtMidiIn> port) {
    port_ = std::move(port);
}

void InputDevice::OnMessage(double /*deltaSeconds*/, std::vector<unsigned char>* message,
                            void* self) {
    if (message != nullptr) {
        static_cast<InputDevice*>(self)->Receive(*message);
    }
}

void InputDevice::Start() {
    startTime_ = Clock::now(); // published by the store below
    accepting_.store(true, std::memory_order_seq_cst);
}

void InputDevice::Reset() {
    Quiesce();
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

void InputDevice::Receive(const std::vector<unsigned char>& message) {
    busy_.store(true, std::memory_order_seq_cst);
    if (accepting_.load(std::memory_order_seq_cst) && !message.empty()) {
        const std::uint32_t time = Elapsed();
        if (message[0] == kSysexStart) {
            // Without a buffer the (rest of the) message is lost.
            static_cast<void>(buffers_.Fill(message, [&](MIDIHDR* header) {
                target_(MIM_LONGDATA, reinterpret_cast<std::uintptr_t>(header), time);
            }));
        } else if (message.size() <= 3) {
            const std::uint8_t data1 = message.size() > 1 ? message[1] : 0;
            const std::uint8_t data2 = message.size() > 2 ? message[2] : 0;
            target_(MIM_DATA, protocol::PackShortMessage(message[0], data1, data2), time);
        }
    }
    busy_.store(false, std::memory_order_seq_cst);
}

} // namespace zelton::midi::rtmidi
