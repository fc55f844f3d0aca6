#pragma once
// An open input device of the system service: an RtMidi port (ALSA) or a port of the service's
// JACK client, whose thread delivers what arrives, while the device is started, to the owner's
// callback; System Exclusive data goes into the receive buffers the owner added.

#include "midi/MidiService.h"
#include "midi/jack/JackInputPort.h"
#include "midi/rtmidi/RtMidiErrors.h"
#include "midi/rtmidi/SysexStream.h"
#include "midi/service/OpenRules.h"
#include "midi/service/ReceiveBuffers.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <rtmidi/RtMidi.h>
#include <span>
#include <vector>

namespace zelton::midi::rtmidi {

class InputDevice {
public:
    explicit InputDevice(service::CallbackTarget target);
    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Installed before the port is opened; messages before Start are dropped.
    void Attach(std::unique_ptr<RtMidiIn> port);
    void Attach(std::unique_ptr<jack::JackInputPort> port);
    [[nodiscard]] RtMidiIn& Port() { return *port_; }
    [[nodiscard]] ErrorSink& Sink() { return sink_; }
    [[nodiscard]] service::ReceiveBuffers& Buffers() { return buffers_; }
    [[nodiscard]] const service::CallbackTarget& Target() const { return target_; }

    static void OnMessage(double deltaSeconds, std::vector<unsigned char>* message, void* self);
    // One message as it arrived, from the one thread that delivers them.
    void Receive(std::span<const std::uint8_t> message);

    void Start();
    // Stops delivery, then hands every queued buffer back through the callback (from this
    // thread: RtMidi's thread is out of the callback by then, so the owner still sees one
    // writer at a time).
    void Reset();

private:
    using Clock = std::chrono::steady_clock;

    // After this returns RtMidi's thread is not in Receive and will not deliver anything until the
    // next Start. The two flags are a Dekker pair: with sequentially consistent accesses either the
    // receiver sees accepting_ false or this thread sees busy_ true and waits.
    void Quiesce();
    [[nodiscard]] std::uint32_t Elapsed() const;

    ErrorSink sink_;
    service::CallbackTarget target_;
    service::ReceiveBuffers buffers_;
    SysexStream stream_; // RtMidi's thread only, or while it delivers nothing
    std::unique_ptr<RtMidiIn> port_;
    std::unique_ptr<jack::JackInputPort> jackPort_;
    Clock::time_point startTime_;
    std::atomic<bool> accepting_{false};
    std::atomic<bool> busy_{false};
};

} // namespace zelton::midi::rtmidi
