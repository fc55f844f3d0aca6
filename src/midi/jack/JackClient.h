#pragma once
// The one JACK client of a MIDI service, kept for the service's life: it lists the MIDI ports,
// carries the ports of the open devices, knows the server's cycles (when each began, whether this
// client ended it in time) and hands the server's notifications to whoever observes them.
//
// Opening a client maps and locks the server's shared memory, which costs far more than anything
// done with the client afterwards; so one client serves every listing and every device, and a
// server that is not there is asked for again only after kServerRetry.
//
// A server that answers nothing (stopped, or hanging) must not hold anyone up: every request that
// waits for the server's answer is given kAnswerWait. A client whose server did not answer in time
// is given up: it counts as gone and is asked nothing more while the server stays silent, and the
// callbacks it may still make once the server wakes up reach nobody; but in every cycle it still
// runs it empties the buffers of its output ports (or a reader would get their last messages
// again in every cycle), and once the server runs it again it is deactivated and closed.
//
// Only what jack.h promises is relied on, so that JACK2 and PipeWire's libjack alike keep it.
//
// Threads: the process callback runs on JACK's real-time thread and only calls the processors
// (which must not allocate, lock or block) and libjack calls that neither lock nor look ports up;
// notifications come on JACK's notification thread; everything else is called from any other
// thread.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <jack/types.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelton::midi::jack {

// What the server tells about its graph and itself, on JACK's notification thread. Ports and
// clients are given by their full names. An observer must not add or remove observers.
class JackGraphObserver {
public:
    virtual ~JackGraphObserver() = default;
    virtual void PortRegistered(const std::string& /*port*/, bool /*registered*/) {}
    virtual void ClientRegistered(const std::string& /*client*/, bool /*registered*/) {}
    virtual void PortsConnected(const std::string& /*from*/, const std::string& /*to*/,
                                bool /*connected*/) {}
    virtual void Xrun() {}
    // The server shut down or threw the client out, or did not answer; nothing more comes from
    // this client.
    virtual void ServerGone() {}
    // A client was opened on a server after none was there (or after the last one went away).
    virtual void ServerBack() {}
};

// One process cycle as the processors see it.
struct JackCycle {
    jack_nframes_t start = 0;  // frame time of the cycle's first frame
    jack_nframes_t frames = 0; // frames in this cycle
};

// Work done in every process cycle (a device's port). Real-time safe: no allocation, no lock,
// no blocking call, no port lookup. The client has emptied its output ports' buffers before.
class JackProcessor {
public:
    virtual ~JackProcessor() = default;
    virtual void Process(const JackCycle& cycle) noexcept = 0;
    // Once every processor has run, at the end of this client's callback: whether the callback
    // ended in time, before the server began another cycle, so that what it wrote was in place
    // when the readers took it, the hardware's driver at the next cycle's start among them.
    // Otherwise a reader may have gone without it. (A cycle the server later runs without this
    // client, because another client is late, leaves what it wrote in place and does not count.)
    virtual void Ended(const JackCycle& /*cycle*/, bool /*inTime*/) noexcept {}
};

class JackClient {
public:
    static constexpr std::chrono::milliseconds kServerRetry{2000};
    // The longest a request waits for the server's answer before the client is abandoned.
    static constexpr std::chrono::milliseconds kAnswerWait{1000};
    static constexpr std::size_t kMaxProcessors = 32;
    static constexpr std::size_t kMaxOutputPorts = kMaxProcessors;

    // The client is named `name`; nothing is opened before it is first needed.
    explicit JackClient(std::string name);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Opens and activates the client unless it is open; false without a server (asked again
    // only after kServerRetry) or when the server went away and cannot be reached again.
    [[nodiscard]] bool Connect();
    [[nodiscard]] bool Connected() const;
    // The raw client, valid while Connected(); for port calls of the devices.
    [[nodiscard]] jack_client_t* Raw() const { return client_.load(); }
    [[nodiscard]] const std::string& Name() const { return name_; }
    // The name the server gave the client (it may add a suffix), with the ':' that starts its
    // ports' short names.
    [[nodiscard]] std::string PortPrefix() const;

    // The full names of the MIDI ports with these flags (JackPortIsInput: where we can send),
    // in the server's order, without this client's own. Empty without a server.
    [[nodiscard]] std::vector<std::string> MidiPorts(unsigned long flags);

    // Requests for the devices' ports, each answered within kAnswerWait or not at all (the client
    // is then abandoned): null or false then. Output ports are emptied at the start of every
    // cycle until they are unregistered.
    [[nodiscard]] jack_port_t* RegisterPort(const std::string& shortName, unsigned long flags);
    [[nodiscard]] bool ConnectPorts(const std::string& from, const std::string& to);
    // Nothing is asked of a client that is gone (its ports went with it).
    void UnregisterPort(jack_port_t* port);

    // Runs `processor` in every cycle from the next one on, until RemoveProcessor. False when
    // every slot is taken.
    [[nodiscard]] bool AddProcessor(JackProcessor& processor);
    // Returns once the processor runs no more (the cycle under way, if any, has ended).
    void RemoveProcessor(JackProcessor& processor);

    void AddObserver(JackGraphObserver& observer);
    void RemoveObserver(JackGraphObserver& observer);

    [[nodiscard]] bool Gone() const { return gone_.load(); }
    // The client did not answer in time and was given up.
    [[nodiscard]] bool Abandoned() const { return abandoned_.load(); }

    [[nodiscard]] std::uint32_t Xruns() const { return xruns_.load(); }
    // Whole cycles run so far.
    [[nodiscard]] std::uint64_t Cycles() const { return cycles_.load(); }
    [[nodiscard]] jack_nframes_t SampleRate() const { return sampleRate_.load(); }
    [[nodiscard]] jack_nframes_t Period() const { return period_.load(); }
    // The steady-clock time at which the frame `frame` passes, as the server's clock says.
    [[nodiscard]] std::chrono::steady_clock::time_point TimeOfFrame(jack_nframes_t frame) const;
    // Waits until `count` more whole cycles have run; false when the server went away or runs
    // none within kCycleWait.
    [[nodiscard]] bool WaitCycles(std::uint64_t count) const;

    static constexpr std::chrono::milliseconds kCycleWait{500};

private:
    // What the callbacks of one libjack client reach: this object while the client is ours,
    // nobody once it was abandoned (the relay then stays allocated until that client is closed,
    // since it may call whenever its server wakes up). It keeps the client's output ports, which
    // every cycle empties, the cycles of a client given up too.
    struct Relay {
        explicit Relay(JackClient& owner) : owner(&owner) {}
        JackClient* owner;
        std::atomic<bool> live{true};
        // The server ran a cycle of the client after it was given up: it answers again.
        std::atomic<bool> ranSinceGivenUp{false};
        std::array<std::atomic<jack_port_t*>, kMaxOutputPorts> outputs{};
        [[nodiscard]] bool AddOutput(jack_port_t* port);
        void RemoveOutput(jack_port_t* port);
        void EmptyOutputs(jack_nframes_t frames) const noexcept;
    };
    // A client given up, kept until the server runs it again and it can be closed.
    struct GivenUp {
        jack_client_t* client = nullptr;
        Relay* relay = nullptr;
    };
    [[nodiscard]] static JackClient* Owner(void* relay);
    // Runs `request` on a thread of its own and waits kAnswerWait for it; nothing when the
    // server did not answer. `request` owns what it uses.
    template <typename Request>
    static auto AskServer(Request request) -> std::optional<decltype(request())>;
    // The same for a request about the current client; nothing at once for one given up.
    template <typename Request> auto Ask(Request request) -> std::optional<decltype(request())>;
    void AbandonLocked();
    // Deactivates and closes the clients given up that the server runs again.
    void CloseGivenUpLocked();
    // Returns once no process callback of the current client runs (or kCycleWait passed).
    void AwaitCallbackEnd() const;
    // Returns once a whole cycle began and ended after the call (or a few periods passed).
    void AwaitOneWholeCycle() const;

    static int OnProcess(jack_nframes_t frames, void* self);
    static int OnXrun(void* self);
    static int OnBufferSize(jack_nframes_t frames, void* self);
    static int OnSampleRate(jack_nframes_t rate, void* self);
    static void OnShutdown(void* self);
    static void OnPortRegistration(jack_port_id_t port, int registered, void* self);
    static void OnClientRegistration(const char* name, int registered, void* self);
    static void OnPortConnect(jack_port_id_t a, jack_port_id_t b, int connected, void* self);
    void Close();
    template <typename Call> void Notify(Call&& call);

    std::string name_;
    mutable std::mutex mutex_; // opening and closing
    // Apart: closing the client waits for a notification that may be reading the observers.
    std::mutex observersMutex_;
    std::atomic<jack_client_t*> client_{nullptr};
    Relay* relay_ = nullptr; // of client_
    std::vector<GivenUp> givenUp_;
    std::atomic<bool> abandoned_{false};
    // True while a request to open a client waits for the server's answer.
    std::shared_ptr<std::atomic<bool>> opening_;
    std::chrono::steady_clock::time_point failedAt_{};
    bool failed_ = false;
    std::vector<JackGraphObserver*> observers_;

    std::array<std::atomic<JackProcessor*>, kMaxProcessors> processors_{};
    // Odd while a process callback runs; RemoveProcessor waits for it to move on.
    std::atomic<std::uint64_t> inProcess_{0};
    std::atomic<bool> gone_{false};
    std::atomic<std::uint32_t> xruns_{0};
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<jack_nframes_t> sampleRate_{48000};
    std::atomic<jack_nframes_t> period_{0};
};

} // namespace zelton::midi::jack
