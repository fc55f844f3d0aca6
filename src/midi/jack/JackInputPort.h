#pragma once
// The receiving side of an input device from a JACK MIDI port: a port of the service's client,
// connected from the device, whose process cycle copies each arriving message into a ring; a
// thread of its own hands the messages on, in order, to `deliver`.

#include "midi/MidiService.h"
#include "midi/jack/JackClient.h"

#include <atomic>
#include <functional>
#include <jack/ringbuffer.h>
#include <memory>
#include <semaphore>
#include <span>
#include <string>
#include <thread>

namespace zelton::midi::jack {

class JackInputPort final : private JackProcessor {
public:
    using Deliver = std::function<void(std::span<const std::uint8_t> message)>;
    // Messages were lost since the last one delivered (the ring was full).
    using Overrun = std::function<void()>;
    // Room for a burst of System Exclusive data between two wake-ups of the delivering thread.
    static constexpr std::size_t kRingBytes = 64 * 1024;

    // Registers a port on `client`, connects `source` to it and returns once the connection has
    // joined the graph; null with the code in `result` otherwise.
    static std::unique_ptr<JackInputPort> Open(JackClient& client, const std::string& source,
                                               const std::string& portName, Deliver deliver,
                                               Overrun overrun, MMRESULT& result);
    // Stops the delivering thread first: `deliver` is not called once this has begun.
    ~JackInputPort() override;
    JackInputPort(const JackInputPort&) = delete;
    JackInputPort& operator=(const JackInputPort&) = delete;

    // Messages lost because the ring was full.
    [[nodiscard]] std::uint64_t Lost() const { return lost_.load(); }

private:
    JackInputPort(JackClient& client, Deliver deliver, Overrun overrun);
    void Process(const JackCycle& cycle) noexcept override;
    void Run();

    JackClient& client_;
    Deliver deliver_;
    Overrun overrun_;
    jack_port_t* port_ = nullptr;
    jack_ringbuffer_t* ring_ = nullptr;
    bool processing_ = false;
    std::atomic<std::uint64_t> lost_{0};
    std::counting_semaphore<> wake_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace zelton::midi::jack
