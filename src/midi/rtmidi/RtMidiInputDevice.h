#pragma once
// An open input device of the system service: a port of ours on the ALSA sequencer or on the
// service's JACK client, whose thread delivers what arrives, while the device is started, to the
// device's endpoint, which hands whole messages to the owner's callback and System Exclusive data
// to the receive buffers the owner added.

#include "midi/MidiService.h"
#include "midi/jack/JackInputPort.h"
#include "midi/rtmidi/AlsaInputPort.h"
#include "midi/service/InputEndpoint.h"
#include "midi/service/OpenRules.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <span>

namespace zelton::midi::rtmidi {

class InputDevice {
public:
    explicit InputDevice(service::CallbackTarget target);
    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Installed once the device is open; messages before Start are dropped.
    void Attach(std::unique_ptr<AlsaInputPort> port);
    void Attach(std::unique_ptr<jack::JackInputPort> port);
    [[nodiscard]] service::ReceiveBuffers& Buffers() { return endpoint_.Buffers(); }
    [[nodiscard]] const service::CallbackTarget& Target() const { return endpoint_.Target(); }
    [[nodiscard]] MIDIINDROPPED Dropped() const { return endpoint_.Dropped(); }

    // One event as it arrived, from the one thread that delivers them.
    void Receive(std::span<const std::uint8_t> event);
    // Input was lost on the way (`overrun`), or the device went away and came back.
    void Interrupted(bool overrun);

    void Start();
    // Stops delivery, then hands every queued buffer back through the callback (from this
    // thread: the delivering thread is out of the endpoint by then, so the owner still sees one
    // writer at a time).
    void Reset();

private:
    using Clock = std::chrono::steady_clock;

    // After this returns the delivering thread is not in the endpoint and will not deliver
    // anything until the next Start. The two flags are a Dekker pair: with sequentially
    // consistent accesses either the receiver sees accepting_ false or this thread sees busy_
    // true and waits.
    void Quiesce();
    [[nodiscard]] std::uint32_t Elapsed() const;
    // Runs `action` on the endpoint while the device is started, as the one writer.
    template <typename Action> void WhileAccepting(Action&& action);

    service::InputEndpoint endpoint_;
    std::unique_ptr<AlsaInputPort> alsaPort_;
    std::unique_ptr<jack::JackInputPort> jackPort_;
    Clock::time_point startTime_;
    std::atomic<bool> accepting_{false};
    std::atomic<bool> busy_{false};
};

} // namespace zelton::midi::rtmidi
