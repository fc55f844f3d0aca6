#pragma once
// Knowing that a message sent to a JACK device truly went out.
//
// RtMidi's JACK output only writes into a ring buffer that its client empties at its next process
// cycle; it never learns whether that cycle ran, whether the bytes fitted into the port buffer,
// or whether the server is still there. So an output device to JACK gets a client of our own
// whose input port listens to the device's output port: each message that passes that port into
// the graph arrives here in the same cycle, and is compared with what was sent. The client also
// counts its own cycles (a server that stopped running them is gone) and the xruns the server
// reports.

#include "midi/MidiService.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <jack/types.h>
#include <memory>
#include <span>
#include <string>

namespace zelton::midi::rtmidi {

class JackDeliveryWatch {
public:
    // The port name the watch listens on; device lists leave such ports out.
    static constexpr const char* kPortName = "confirm";

    // Null when no client can be opened (the device is then sent to without the watch).
    static std::unique_ptr<JackDeliveryWatch> Open(const std::string& clientName);
    ~JackDeliveryWatch();
    JackDeliveryWatch(const JackDeliveryWatch&) = delete;
    JackDeliveryWatch& operator=(const JackDeliveryWatch&) = delete;

    // Listens to the port of ours (its name starting with ownClientPrefix) that feeds
    // `destination`, and returns once the connections have joined the graph. False when there is
    // no such port or it cannot be connected.
    [[nodiscard]] bool Follow(const std::string& destination, const std::string& ownClientPrefix);

    // Returns once a whole process cycle has begun and ended since the call; MIDIERR_NODEVICE
    // when the server went away or runs no cycle any more.
    [[nodiscard]] MMRESULT WaitForCycle() const;

    // Call before handing a message to RtMidi; then Confirm waits for exactly that message.
    void ExpectNext();
    // MMSYSERR_NOERROR once the message passed our port; MMSYSERR_ERROR when other bytes passed
    // instead; MIDIERR_NODEVICE when the server went away or stopped. When cycles went on and the
    // message never showed: MIDIERR_UNCONFIRMED if the server ran a cycle without the watch
    // meanwhile (the message may have gone out in just that cycle: nothing here can tell),
    // MIDIERR_LOST if the watch saw every cycle (then it never left RtMidi's client).
    [[nodiscard]] MMRESULT Confirm(std::span<const std::uint8_t> sent);

    // Xruns the server has reported to this client so far.
    [[nodiscard]] unsigned Xruns() const { return xruns_.load(); }

private:
    // Even a server that cannot keep time runs a cycle in this time; a dead one never does.
    static constexpr std::chrono::milliseconds kCycleWait{500};
    static constexpr std::chrono::microseconds kPoll{100};
    // A message is written into the graph at RtMidi's next cycle; after this many cycles of ours
    // it is not coming.
    static constexpr std::uint64_t kConfirmCycles = 32;
    // Whole cycles in a row after which a graph just changed counts as settled.
    static constexpr std::uint64_t kSettleCycles = 8;
    static constexpr std::size_t kRingSize = 256;

    // A message that passed: its length and a hash of all its bytes.
    struct Passed {
        std::uint32_t size = 0;
        std::uint64_t hash = 0;
    };

    JackDeliveryWatch() = default;
    static int Process(jack_nframes_t frames, void* self);
    static int Xrun(void* self);
    static void Shutdown(void* self);
    [[nodiscard]] static std::uint64_t Hash(std::span<const std::uint8_t> bytes);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    bool active_ = false;
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<bool> gone_{false};
    std::atomic<unsigned> xruns_{0};
    // Cycles the server ran without the watch; the process callback alone keeps nextCycle_.
    std::atomic<std::uint64_t> skipped_{0};
    jack_nframes_t nextCycle_ = 0;
    bool running_ = false;
    // Single producer (the process callback), single consumer (the sender, one message at a time).
    std::array<Passed, kRingSize> passed_{};
    std::atomic<std::uint64_t> written_{0};
    std::uint64_t read_ = 0;
};

} // namespace zelton::midi::rtmidi
