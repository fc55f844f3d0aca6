#pragma once
// An open output device to a JACK MIDI port: a port of the service's client, connected to the
// device, whose process cycle writes the queued messages into the cycle, each at a frame of its
// own, and so knows the frame at which each one left.
//
// A message written in one cycle is judged at the start of the next, by this client's own
// cycles: it surely went out when the cycle that wrote it ended before the server began another.
// Otherwise this client ran late (an xrun of its own) and a reader, the hardware's driver above
// all, may have gone without it: it is reported as MIDIERR_UNCONFIRMED, never as sent. An xrun
// the server reports for another client's late cycle does not fail our messages: on a busy
// machine a server without real-time priority reports one every few milliseconds, mostly for
// cycles that merely began late, and a cycle the server then runs without us leaves what we
// wrote in place. A device that is no longer connected, or a server that went away or stopped
// running cycles, fails what waits with MIDIERR_NODEVICE.
//
// Long messages are reported done (MOM_DONE, dwResult) from a thread of the device once judged;
// short messages wait for their judgement in Send. Paced sends: Pause makes the next message
// leave no earlier than a given time after the last long message left.

#include "midi/jack/JackClient.h"
#include "midi/jack/SpscRing.h"
#include "midi/service/OutputEndpoint.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

namespace zelton::midi::jack {

class JackOutputDevice final : public service::OutputEndpoint, private JackProcessor {
public:
    static constexpr std::size_t kQueueCapacity = 1024;

    // Registers a port on `client` (named `portName`), connects it to `destination` and returns
    // once the connection has joined the graph; null with the code in `result` otherwise.
    static std::unique_ptr<JackOutputDevice> Open(JackClient& client,
                                                  const std::string& destination,
                                                  const std::string& portName,
                                                  service::CallbackTarget target, MMRESULT& result);
    ~JackOutputDevice() override;
    JackOutputDevice(const JackOutputDevice&) = delete;
    JackOutputDevice& operator=(const JackOutputDevice&) = delete;

    MMRESULT Send(std::span<const std::uint8_t> bytes) override;
    MMRESULT Prepare(MIDIHDR& header) override;
    MMRESULT Queue(MIDIHDR& header) override;
    MMRESULT Unprepare(MIDIHDR& header) override;
    bool HasPending() const override;
    const service::CallbackTarget& Target() const override { return target_; }
    MMRESULT Pause(std::uint32_t microseconds, MIDIPACE* pace) override;

private:
    // A message waiting for its cycle. Short messages travel in `bytes`, long ones in the
    // header's data, which the caller keeps until the done report.
    struct Outgoing {
        MIDIHDR* header = nullptr;
        std::array<std::uint8_t, 3> bytes{};
        std::uint32_t size = 0;
        std::uint64_t ticket = 0;
        bool paced = false;
        jack_nframes_t notBefore = 0;
    };
    // A message written into a cycle, judged at the next.
    struct Written {
        MIDIHDR* header = nullptr;
        std::uint64_t ticket = 0;
        jack_nframes_t left = 0;
        MMRESULT result = MMSYSERR_NOERROR;
    };

    JackOutputDevice(JackClient& client, service::CallbackTarget target);
    void Process(const JackCycle& cycle) noexcept override;
    // The real-time side and the reporter's take turns at the queue; neither waits for the other.
    bool TryTake() noexcept;
    void Release() noexcept;
    void Report();
    void Judged(const Written& written);
    void FailWaiting(MMRESULT result);
    [[nodiscard]] static const std::uint8_t* DataOf(const Outgoing& outgoing);
    MMRESULT Enqueue(Outgoing outgoing);

    JackClient& client_;
    service::CallbackTarget target_;
    jack_port_t* port_ = nullptr;
    bool processing_ = false;

    // Caller's side (under the service's lock).
    std::uint64_t nextTicket_ = 1;
    bool paced_ = false;
    jack_nframes_t pacedFrom_ = 0;

    mutable std::mutex mutex_; // header flags, pending count, short-message results
    std::condition_variable judged_;
    std::size_t pending_ = 0;    // queued long messages not yet done
    std::size_t unreported_ = 0; // queued long messages whose done report is not yet posted
    std::map<std::uint64_t, MMRESULT> shortResults_;
    std::atomic<bool> judgedAny_{false};
    std::atomic<bool> leftKnown_{false};
    std::atomic<jack_nframes_t> lastLeft_{0};

    SpscRing<Outgoing, kQueueCapacity> outgoing_;
    std::atomic<bool> taken_{false};
    // Written in the last cycle, judged at the next; the side that took the queue owns them.
    std::array<Written, kQueueCapacity> inCycle_{};
    std::size_t inCycleCount_ = 0;
    SpscRing<Written, kQueueCapacity * 2> judgedRing_;
    std::counting_semaphore<> wake_{0};
    std::atomic<bool> stop_{false};
    std::thread reporter_;
};

} // namespace zelton::midi::jack
