#pragma once
// An open output device to a JACK MIDI port: a port of the service's client, connected to the
// device, whose process cycle writes the queued messages into the cycle, each at a frame of its
// own, and so knows the frame at which each one left.
//
// A message is judged in the process thread, at the end of the callback that wrote it: it surely
// went out when that callback ended before the server began another cycle (see JackProcessor).
// Otherwise this client ran late and a reader, the hardware's driver above all, may have gone
// without it: it is reported as MIDIERR_UNCONFIRMED, never as sent. An xrun the server reports
// for another client's late cycle does not fail our messages: on a busy machine a server without
// real-time priority reports one every few milliseconds, mostly for cycles that merely began
// late, and a cycle the server then runs without us leaves what we wrote in place. A device that
// is no longer connected, or a server that went away or stopped running cycles, fails what waits
// with MIDIERR_NODEVICE.
//
// Pacing is the device's own: a paced run (midiOutPause with MIDIPACE::Mode::BeginRun) is handed
// over all at once, and the process thread writes each message in the first cycle that reaches
// the frame of the one before it plus the pause and one frame, never two in one cycle (a bridge to
// a hardware port may flatten a cycle's frame offsets, and one message a cycle keeps the pause on
// the cable), and only once the one before it was confirmed: after one that was not, the rest of
// the run is not written and reported MIDIERR_NOTSENT. So the pause costs no more than itself or
// one period, whichever is longer, whatever the period.
//
// Long messages are reported done (MOM_DONE, dwResult) from a thread of the device once judged;
// short messages wait for their judgement in Send. Every judgement has a place in the ring to the
// reporter before its message is written, so none is ever dropped: a message that finds no room
// waits for a later cycle, and one that finds the queue full is refused at once (MIDIERR_NOTREADY).

#include "midi/jack/JackClient.h"
#include "midi/jack/SpscRing.h"
#include "midi/service/OutputEndpoint.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>

namespace zelton::midi::jack {

class JackOutputDevice final : public service::OutputEndpoint,
                               private JackProcessor,
                               private JackGraphObserver {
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
        // Leaves at least this many frames after the message written before it (0: at once).
        jack_nframes_t pauseFrames = 0;
        // A message of a paced run: never in the cycle of the message before it; `chained` when
        // that one belongs to the run too, and must have been confirmed.
        bool paced = false;
        bool chained = false;
    };
    // A message taken from the queue, with its judgement.
    struct Verdict {
        MIDIHDR* header = nullptr;
        std::uint64_t ticket = 0;
        jack_nframes_t left = 0;
        MMRESULT result = MMSYSERR_NOERROR;
    };

    JackOutputDevice(JackClient& client, service::CallbackTarget target);
    void Process(const JackCycle& cycle) noexcept override;
    void Ended(const JackCycle& cycle, bool inTime) noexcept override;
    // Process thread: where in this cycle `next` may be written, or nothing when it waits for a
    // later one.
    [[nodiscard]] std::optional<std::int64_t> PlaceInCycle(const Outgoing& next,
                                                           const JackCycle& cycle,
                                                           std::int64_t earliest) const noexcept;
    // Process thread: judges a message without writing it.
    void Reject(const Outgoing& outgoing, jack_nframes_t at, MMRESULT result) noexcept;
    // Process thread: room in the ring to the reporter for one more judgement beside those of
    // the messages written in this cycle.
    [[nodiscard]] bool RoomForVerdict() const noexcept;

    void PortsConnected(const std::string& from, const std::string& to, bool connected) override;
    void PortRegistered(const std::string& port, bool registered) override;
    void ClientRegistered(const std::string& client, bool registered) override;
    void ServerGone() override;
    template <typename Change> void UpdatePeers(Change&& change);
    // Waits (JackClient::kAnswerWait at most) until the server told of a connection of ours.
    [[nodiscard]] bool AwaitConnection();

    // The real-time side and the reporter's take turns at the queue; neither waits for the other.
    bool TryTake() noexcept;
    void Release() noexcept;
    void Report();
    void Judged(const Verdict& verdict);
    // False when the process thread had the queue: it runs cycles, so nothing needs failing.
    bool FailWaiting(MMRESULT result);
    [[nodiscard]] static const std::uint8_t* DataOf(const Outgoing& outgoing);
    MMRESULT Enqueue(Outgoing outgoing);

    JackClient& client_;
    service::CallbackTarget target_;
    jack_port_t* port_ = nullptr;
    std::string portName_; // full
    bool processing_ = false;
    bool observing_ = false;
    // How many ports ours is connected to, followed from the server's notifications outside the
    // process thread: asking libjack in the cycle may take a lock, and what it answers right
    // after a notification may not include it yet.
    std::mutex connectionsMutex_;
    std::condition_variable connectionsChanged_;
    std::map<std::string, int> peers_; // full names, connections to each
    std::atomic<int> connections_{0};

    // Caller's side (under the service's lock).
    std::uint64_t nextTicket_ = 1;
    jack_nframes_t nextPauseFrames_ = 0; // for the next message only (AfterLast)
    jack_nframes_t runPauseFrames_ = 0;  // for every message while a run is under way
    bool inRun_ = false;
    bool runStarted_ = false;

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
    // Process thread: written in this cycle, judged at its end.
    std::array<Verdict, kQueueCapacity> inCycle_{};
    std::size_t inCycleCount_ = 0;
    bool wroteBefore_ = false;
    jack_nframes_t lastWritten_ = 0; // frame of the message written last
    bool runBroken_ = false;         // a message of the run under way was not confirmed
    SpscRing<Verdict, kQueueCapacity * 2> verdicts_;
    std::counting_semaphore<> wake_{0};
    std::atomic<bool> stop_{false};
    std::thread reporter_;
};

} // namespace zelton::midi::jack
