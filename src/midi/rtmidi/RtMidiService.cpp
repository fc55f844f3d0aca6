#include "midi/rtmidi/RtMidiService.h"

#include "midi/rtmidi/AlsaPortWatch.h"
#include "midi/rtmidi/DeviceNames.h"
#include "midi/rtmidi/SysexStream.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <jack/jack.h>
#include <map>
#include <mutex>
#include <optional>
#include <rtmidi/RtMidi.h>
#include <span>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelton::midi {

namespace {

using Clock = std::chrono::steady_clock;

// Input goes to our callback, never to RtMidi's own queue.
constexpr unsigned int kInputQueueLimit = 1;

std::uintptr_t Raw(HMIDIOUT handle) {
    return static_cast<std::uintptr_t>(handle);
}
std::uintptr_t Raw(HMIDIIN handle) {
    return static_cast<std::uintptr_t>(handle);
}

void MarkDone(MIDIHDR& header) {
    header.dwFlags = (header.dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
}

MMRESULT CheckHeader(const MIDIHDR* header, std::uint32_t headerSize) {
    if (header == nullptr || headerSize != sizeof(MIDIHDR) || header->lpData == nullptr ||
        header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

// --- keeping the libraries quiet: problems reach the user as result codes and texts ---

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

void SilenceLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&IgnoreAlsaMessage);
        jack_set_error_function(&IgnoreJackMessage);
        jack_set_info_function(&IgnoreJackMessage);
    });
}

// RtMidi prints what goes wrong in its constructors on std::cerr, before an error callback can be
// installed; the same problems come back as exceptions or through the callback later on.
class MuteStandardError {
public:
    MuteStandardError() : saved_(std::cerr.rdbuf(nullptr)) {}
    ~MuteStandardError() {
        std::cerr.rdbuf(saved_);
        std::cerr.clear();
    }
    MuteStandardError(const MuteStandardError&) = delete;
    MuteStandardError& operator=(const MuteStandardError&) = delete;

private:
    std::streambuf* saved_;
};

// Collects what RtMidi reports through its error callback (on any of its threads).
class ErrorSink {
public:
    static void Report(RtMidiError::Type type, const std::string& /*text*/, void* self) {
        static_cast<ErrorSink*>(self)->Store(type);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        reported_.reset();
    }
    // What was reported since Clear(): an error outranks a warning.
    std::optional<RtMidiError::Type> Take() {
        std::lock_guard lock(mutex_);
        auto reported = reported_;
        reported_.reset();
        return reported;
    }

private:
    static bool IsWarning(RtMidiError::Type type) {
        return type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
    }
    void Store(RtMidiError::Type type) {
        std::lock_guard lock(mutex_);
        if (!reported_ || (IsWarning(*reported_) && !IsWarning(type))) {
            reported_ = type;
        }
    }
    std::mutex mutex_;
    std::optional<RtMidiError::Type> reported_;
};

MMRESULT ResultOf(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::NO_DEVICES_FOUND:
    case RtMidiError::INVALID_DEVICE:
        return MIDIERR_NODEVICE;
    case RtMidiError::MEMORY_ERROR:
        return MMSYSERR_NOMEM;
    case RtMidiError::INVALID_PARAMETER:
        return MMSYSERR_INVALPARAM;
    default:
        return MMSYSERR_ERROR;
    }
}

// Runs an RtMidi call; every exception it throws becomes a result code here.
template <typename Action> MMRESULT Guarded(Action&& action) noexcept {
    try {
        action();
        return MMSYSERR_NOERROR;
    } catch (const RtMidiError& error) {
        return ResultOf(error.getType());
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    } catch (...) {
        return MMSYSERR_ERROR;
    }
}

template <typename Port>
std::unique_ptr<Port> MakePort(RtMidi::Api api, const std::string& clientName, ErrorSink& sink) {
    std::unique_ptr<Port> port;
    {
        MuteStandardError mute;
        if constexpr (std::is_same_v<Port, RtMidiIn>) {
            port = std::make_unique<RtMidiIn>(api, clientName, kInputQueueLimit);
        } else {
            port = std::make_unique<RtMidiOut>(api, clientName);
        }
    }
    port->setErrorCallback(&ErrorSink::Report, &sink);
    return port;
}

// Opens on `port` the port that RtMidi now lists under rawName.
template <typename Port>
MMRESULT OpenByName(Port& port, ErrorSink& sink, const std::string& rawName,
                    const std::string& ourPortName) {
    std::optional<unsigned int> index;
    MMRESULT result = Guarded([&] {
        const unsigned int count = port.getPortCount();
        for (unsigned int i = 0; i < count && !index; ++i) {
            if (port.getPortName(i) == rawName) {
                index = i;
            }
        }
    });
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    if (!index) {
        return MIDIERR_NODEVICE; // gone since it was listed
    }
    sink.Clear();
    result = Guarded([&] { port.openPort(*index, ourPortName); });
    const auto reported = sink.Take();
    if (result == MMSYSERR_NOERROR && !port.isPortOpen()) {
        result = reported ? ResultOf(*reported) : MIDIERR_NODEVICE;
    }
    if (result == MMSYSERR_NOERROR && reported && *reported != RtMidiError::WARNING &&
        *reported != RtMidiError::DEBUG_WARNING) {
        result = ResultOf(*reported);
    }
    return result;
}

// --- watching a JACK server for an output device ---

// RtMidi's JACK output only writes into a ring buffer that its client empties at each process
// cycle, and it never learns that the server went away: a vanished server would swallow every
// message without a word. A client of our own, woken at each cycle, tells when what was written
// has passed into the graph, and notices when the server is gone.
class JackCycleWatch {
public:
    // Null when no client can be opened (the device is then sent to without the watch).
    static std::unique_ptr<JackCycleWatch> Open(const std::string& clientName) {
        auto watch = std::unique_ptr<JackCycleWatch>(new JackCycleWatch);
        jack_status_t status{};
        watch->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
        if (watch->client_ == nullptr) {
            return nullptr;
        }
        jack_on_shutdown(watch->client_, &JackCycleWatch::Shutdown, watch.get());
        if (jack_set_process_callback(watch->client_, &JackCycleWatch::Process, watch.get()) != 0 ||
            jack_activate(watch->client_) != 0) {
            return nullptr; // the destructor closes the client
        }
        watch->active_ = true;
        return watch;
    }

    ~JackCycleWatch() {
        if (client_ != nullptr) {
            if (active_ && !gone_.load()) {
                jack_deactivate(client_);
            }
            jack_client_close(client_);
        }
    }
    JackCycleWatch(const JackCycleWatch&) = delete;
    JackCycleWatch& operator=(const JackCycleWatch&) = delete;

    // Returns once a whole process cycle has begun and ended since the call, so that whatever
    // was written before it is in the graph; MIDIERR_NODEVICE when the server went away or runs
    // no cycle any more.
    [[nodiscard]] MMRESULT WaitForCycle() const {
        const std::uint64_t start = cycles_.load();
        const Clock::time_point deadline = Clock::now() + kCycleWait;
        while (cycles_.load() < start + 2) {
            if (gone_.load() || Clock::now() > deadline) {
                return MIDIERR_NODEVICE;
            }
            // Well below one JACK period: the wait ends soon after the cycle.
            std::this_thread::sleep_for(kPoll);
        }
        return gone_.load() ? MIDIERR_NODEVICE : MMSYSERR_NOERROR;
    }

private:
    // Even a server that cannot keep time runs a cycle in this time; a dead one never does.
    static constexpr std::chrono::milliseconds kCycleWait{500};
    static constexpr std::chrono::microseconds kPoll{100};

    JackCycleWatch() = default;

    static int Process(jack_nframes_t /*frames*/, void* self) {
        static_cast<JackCycleWatch*>(self)->cycles_.fetch_add(1);
        return 0;
    }
    static void Shutdown(void* self) { static_cast<JackCycleWatch*>(self)->gone_.store(true); }

    jack_client_t* client_ = nullptr;
    bool active_ = false;
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<bool> gone_{false};
};

// --- an open output device ---

class OutputDevice {
public:
    // With a watch (JACK devices), a message counts as sent once it has passed into the graph,
    // and a vanished server makes the send fail. With a port watch (ALSA devices), a send after
    // the receiving port went away fails.
    OutputDevice(std::unique_ptr<RtMidiOut> port, std::unique_ptr<ErrorSink> sink,
                 std::unique_ptr<JackCycleWatch> watch, std::unique_ptr<AlsaPortWatch> portWatch,
                 std::uintptr_t handle, MidiCallbackProc callback, std::uintptr_t instance)
        : sink_(std::move(sink)), port_(std::move(port)), watch_(std::move(watch)),
          portWatch_(std::move(portWatch)), handle_(handle), callback_(callback),
          instance_(instance), thread_([this] { Run(); }) {}

    ~OutputDevice() {
        {
            std::lock_guard lock(queueMutex_);
            stop_ = true;
        }
        queueReady_.notify_all();
        thread_.join();
        // Closing waits (a JACK cycle or so) until RtMidi has put what it holds on the wire.
        Guarded([&] { port_->closePort(); });
    }
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    MMRESULT Send(const std::uint8_t* bytes, std::size_t length) {
        std::lock_guard wire(wireMutex_); // RtMidi's sends are not safe from two threads at once
        sink_->Clear();
        MMRESULT result = Guarded([&] { port_->sendMessage(bytes, length); });
        // A message RtMidi could not hand on (full ring, gone port) is only reported, not thrown.
        if (const auto reported = sink_->Take(); result == MMSYSERR_NOERROR && reported) {
            result = ResultOf(*reported);
        }
        if (result == MMSYSERR_NOERROR && watch_) {
            result = watch_->WaitForCycle();
        }
        if (result == MMSYSERR_NOERROR && portWatch_) {
            result = portWatch_->Check();
        }
        return result;
    }

    MMRESULT Prepare(MIDIHDR& header) {
        std::lock_guard lock(queueMutex_);
        header.dwFlags |= MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    MMRESULT Queue(MIDIHDR& header) {
        std::unique_lock lock(queueMutex_);
        if ((header.dwFlags & MHDR_PREPARED) == 0) {
            return MIDIERR_UNPREPARED;
        }
        if ((header.dwFlags & MHDR_INQUEUE) != 0) {
            return MIDIERR_STILLPLAYING;
        }
        header.dwFlags = (header.dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        const std::uint64_t ticket = ++queued_;
        queue_.push_back({&header, ticket});
        ++pending_;
        waiting_[ticket] = MMSYSERR_NOERROR;
        queueReady_.notify_one();
        // Back once the bytes are out: a caller's pause then lies between messages on the wire.
        // A message that could not go out is refused here, and the caller keeps its header.
        const bool out = sentOnWire_.wait_for(lock, kWireWait, [&] { return onWire_ >= ticket; });
        const MMRESULT result = out ? waiting_[ticket] : MMSYSERR_NOERROR;
        waiting_.erase(ticket);
        return result;
    }

    MMRESULT Unprepare(MIDIHDR& header) {
        std::lock_guard lock(queueMutex_);
        if ((header.dwFlags & MHDR_INQUEUE) != 0) {
            return MIDIERR_STILLPLAYING;
        }
        header.dwFlags &= ~MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    [[nodiscard]] bool HasPending() {
        std::lock_guard lock(queueMutex_);
        return pending_ > 0;
    }

private:
    void Run() {
        for (;;) {
            Queued queued;
            {
                std::unique_lock lock(queueMutex_);
                queueReady_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) {
                    return;
                }
                queued = queue_.front();
                queue_.pop_front();
            }
            MIDIHDR* header = queued.header;
            const MMRESULT result = Send(header->lpData, header->dwBufferLength);
            bool refused = false;
            {
                std::lock_guard lock(queueMutex_);
                ++onWire_;
                --pending_;
                const auto waiting = waiting_.find(queued.ticket);
                if (result != MMSYSERR_NOERROR && waiting != waiting_.end()) {
                    // The sender still waits: its call fails and it keeps the header.
                    waiting->second = result;
                    header->dwFlags &= ~MHDR_INQUEUE;
                    refused = true;
                } else {
                    // Nobody waits any more (or it went out): done, as nothing would send it
                    // later.
                    MarkDone(*header);
                }
            }
            sentOnWire_.notify_all();
            if (refused) {
                continue;
            }
            if (callback_ != nullptr) {
                callback_(handle_, MOM_DONE, instance_, reinterpret_cast<std::uintptr_t>(header),
                          0);
            }
        }
    }

    struct Queued {
        MIDIHDR* header = nullptr;
        std::uint64_t ticket = 0;
    };

    std::unique_ptr<ErrorSink> sink_; // outlives the port, which reports into it
    std::unique_ptr<RtMidiOut> port_;
    std::unique_ptr<JackCycleWatch> watch_;
    std::unique_ptr<AlsaPortWatch> portWatch_;
    std::uintptr_t handle_;
    MidiCallbackProc callback_;
    std::uintptr_t instance_;
    std::mutex wireMutex_;
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::condition_variable sentOnWire_;
    std::deque<Queued> queue_;
    std::map<std::uint64_t, MMRESULT> waiting_; // tickets whose sender still waits: the result
    std::size_t pending_ = 0;                   // queued or being sent, not yet reported done
    std::uint64_t queued_ = 0;                  // long messages queued so far
    std::uint64_t onWire_ = 0;                  // of which on the wire
    bool stop_ = false;
    std::thread thread_; // last: starts running at construction
};

// --- an open input device ---

class InputDevice {
public:
    InputDevice(std::unique_ptr<ErrorSink> sink, std::uintptr_t handle, MidiCallbackProc callback,
                std::uintptr_t instance)
        : sink_(std::move(sink)), handle_(handle), callback_(callback), instance_(instance) {}

    ~InputDevice() {
        Quiesce();
        // Destroying the RtMidi port stops its thread (or JACK client) for good.
        port_.reset();
    }
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Installed before the port is opened; messages before Start are dropped.
    void Attach(std::unique_ptr<RtMidiIn> port) { port_ = std::move(port); }
    RtMidiIn& Port() { return *port_; }
    ErrorSink& Sink() { return *sink_; }

    static void OnMessage(double /*deltaSeconds*/, std::vector<unsigned char>* message,
                          void* self) {
        if (message != nullptr) {
            static_cast<InputDevice*>(self)->Receive(*message);
        }
    }

    MMRESULT Prepare(MIDIHDR& header) {
        std::lock_guard lock(buffersMutex_);
        header.dwFlags |= MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    MMRESULT AddBuffer(MIDIHDR& header) {
        std::lock_guard lock(buffersMutex_);
        if ((header.dwFlags & MHDR_PREPARED) == 0) {
            return MIDIERR_UNPREPARED;
        }
        if ((header.dwFlags & MHDR_INQUEUE) != 0) {
            return MIDIERR_STILLPLAYING;
        }
        header.dwFlags = (header.dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        header.dwBytesRecorded = 0;
        buffers_.push_back(&header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Unprepare(MIDIHDR& header) {
        std::lock_guard lock(buffersMutex_);
        if ((header.dwFlags & MHDR_INQUEUE) != 0) {
            return MIDIERR_STILLPLAYING;
        }
        header.dwFlags &= ~MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    void Start() {
        startTime_ = Clock::now(); // published by the store below
        stream_.Reset();
        accepting_.store(true, std::memory_order_seq_cst);
    }

    // Stops delivery, then hands every queued buffer back through the callback (from this
    // thread: RtMidi's thread is out of the callback by then, so the port still sees one writer
    // at a time).
    void Reset() {
        Quiesce();
        stream_.Reset();
        std::deque<MIDIHDR*> returned;
        {
            std::lock_guard lock(buffersMutex_);
            returned.swap(buffers_);
            for (MIDIHDR* header : returned) {
                header->dwBytesRecorded = 0;
                MarkDone(*header);
            }
        }
        const std::uint32_t time = Elapsed();
        for (MIDIHDR* header : returned) {
            Deliver(MIM_LONGDATA, reinterpret_cast<std::uintptr_t>(header), time);
        }
    }

    [[nodiscard]] bool HasBuffers() {
        std::lock_guard lock(buffersMutex_);
        return !buffers_.empty();
    }

private:
    // After this returns RtMidi's thread is not in Receive and will not deliver anything until the
    // next Start. The two flags are a Dekker pair: with sequentially consistent accesses either the
    // receiver sees accepting_ false or this thread sees busy_ true and waits.
    void Quiesce() {
        accepting_.store(false, std::memory_order_seq_cst);
        while (busy_.load(std::memory_order_seq_cst)) {
            std::this_thread::yield();
        }
    }

    std::uint32_t Elapsed() const {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startTime_)
                .count());
    }

    void Deliver(std::uint32_t message, std::uintptr_t param1, std::uint32_t time) {
        if (callback_ != nullptr) {
            callback_(handle_, message, instance_, param1, time);
        }
    }

    void Receive(const std::vector<unsigned char>& message) {
        busy_.store(true, std::memory_order_seq_cst);
        if (accepting_.load(std::memory_order_seq_cst)) {
            const std::uint32_t time = Elapsed();
            stream_.Feed(
                message, [&](std::uint32_t packed) { Deliver(MIM_DATA, packed, time); },
                [&](std::span<const std::uint8_t> bytes, bool ends) {
                    ReceiveSysex(bytes, ends, time);
                });
        }
        busy_.store(false, std::memory_order_seq_cst);
    }

    // Fills the queued buffers in turn, continuing the one that the message's earlier bytes
    // went to; a buffer goes back when it is full or the message ended. Without a buffer the
    // (rest of the) message is lost.
    void ReceiveSysex(std::span<const std::uint8_t> bytes, bool ends, std::uint32_t time) {
        std::size_t offset = 0;
        for (;;) {
            MIDIHDR* filled = nullptr;
            {
                std::lock_guard lock(buffersMutex_);
                if (buffers_.empty()) {
                    return;
                }
                MIDIHDR* header = buffers_.front();
                const std::size_t length = std::min<std::size_t>(
                    bytes.size() - offset, header->dwBufferLength - header->dwBytesRecorded);
                if (length > 0) {
                    std::memcpy(header->lpData + header->dwBytesRecorded, bytes.data() + offset,
                                length);
                    header->dwBytesRecorded += static_cast<std::uint32_t>(length);
                    offset += length;
                }
                const bool last = offset == bytes.size();
                if (header->dwBytesRecorded == header->dwBufferLength ||
                    (last && ends && header->dwBytesRecorded > 0)) {
                    buffers_.pop_front();
                    MarkDone(*header);
                    filled = header;
                }
            }
            if (filled != nullptr) {
                Deliver(MIM_LONGDATA, reinterpret_cast<std::uintptr_t>(filled), time);
            }
            if (offset == bytes.size()) {
                return;
            }
        }
    }

    std::unique_ptr<ErrorSink> sink_;
    std::uintptr_t handle_;
    MidiCallbackProc callback_;
    std::uintptr_t instance_;
    std::unique_ptr<RtMidiIn> port_;
    std::mutex buffersMutex_;
    std::deque<MIDIHDR*> buffers_; // the front one may hold the start of a message
    SysexStream stream_;           // RtMidi's thread only, or while it delivers nothing
    Clock::time_point startTime_;
    std::atomic<bool> accepting_{false};
    std::atomic<bool> busy_{false};
};

enum class Backend { Alsa, Jack };

// Lists the JACK MIDI ports with a client of its own that never joins the process graph (an
// activated client would be woken every cycle for nothing). It connects for each listing, so a
// server started or restarted meanwhile is found.
std::vector<std::string> ListJackPorts(const std::string& clientName, unsigned long flags) {
    std::vector<std::string> names;
    jack_status_t status{};
    jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        return names; // no server: no JACK devices
    }
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port != nullptr; ++port) {
            names.emplace_back(*port);
        }
        jack_free(ports);
    }
    jack_client_close(client);
    return names;
}

RtMidi::Api ApiOf(Backend backend) {
    return backend == Backend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

struct ListedDevice {
    Backend backend{};
    std::string name;    // shown to the user
    std::string rawName; // as RtMidi lists it, to find it again at open
};

} // namespace

struct RtMidiService::Impl {
    // Lists the ALSA sequencer's ports; its own ErrorSink so warnings do not escape.
    struct AlsaLister {
        ErrorSink sink;
        std::unique_ptr<RtMidiOut> out;
        std::unique_ptr<RtMidiIn> in;
    };

    std::string clientName;
    std::string ownPrefix;
    std::mutex mutex;
    std::unique_ptr<AlsaLister> alsa; // null without an ALSA sequencer
    bool useJack = false;
    std::vector<ListedDevice> outputs;
    std::vector<ListedDevice> inputs;
    bool outputsListed = false;
    bool inputsListed = false;
    std::map<std::uintptr_t, std::unique_ptr<OutputDevice>> openOutputs;
    std::map<std::uintptr_t, std::unique_ptr<InputDevice>> openInputs;
    std::uintptr_t nextHandle = 1;

    // ALSA devices first, then JACK's; `output` picks the ports we can send to.
    std::vector<ListedDevice> List(bool output) {
        std::vector<RawPort> raw;
        std::vector<Backend> backends;
        if (alsa) {
            RtMidi* lister = output ? static_cast<RtMidi*>(alsa->out.get())
                                    : static_cast<RtMidi*>(alsa->in.get());
            if (lister != nullptr) {
                Guarded([&] {
                    const unsigned int count = lister->getPortCount();
                    for (unsigned int i = 0; i < count; ++i) {
                        raw.push_back({lister->getPortName(i), true});
                        backends.push_back(Backend::Alsa);
                    }
                });
            }
        }
        if (useJack) {
            for (std::string& name :
                 ListJackPorts(clientName + " list", output ? JackPortIsInput : JackPortIsOutput)) {
                raw.push_back({std::move(name), false});
                backends.push_back(Backend::Jack);
            }
        }
        std::vector<ListedDevice> devices;
        for (const ListedPort& port : ListPorts(raw, ownPrefix)) {
            devices.push_back({backends[port.index], port.name, raw[port.index].name});
        }
        return devices;
    }

    void ListOutputs() {
        outputs = List(true);
        outputsListed = true;
    }

    void ListInputs() {
        inputs = List(false);
        inputsListed = true;
    }

    OutputDevice* FindOut(HMIDIOUT handle) {
        const auto found = openOutputs.find(Raw(handle));
        return found == openOutputs.end() ? nullptr : found->second.get();
    }
    InputDevice* FindIn(HMIDIIN handle) {
        const auto found = openInputs.find(Raw(handle));
        return found == openInputs.end() ? nullptr : found->second.get();
    }
};

RtMidiService::RtMidiService() : RtMidiService(Options{}) {}

RtMidiService::RtMidiService(Options options) : impl_(std::make_unique<Impl>()) {
    SilenceLibraries();
    impl_->clientName = options.clientName.empty()
                            ? "zelton-" + std::to_string(static_cast<long>(::getpid()))
                            : options.clientName;
    impl_->ownPrefix = impl_->clientName + " ";
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    const auto has = [&](RtMidi::Api api) {
        return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
    };
    if (options.useAlsa && has(RtMidi::LINUX_ALSA)) {
        // Without an ALSA sequencer RtMidi throws; the backend is then simply absent.
        auto alsa = std::make_unique<Impl::AlsaLister>();
        const MMRESULT out = Guarded([&] {
            alsa->out =
                MakePort<RtMidiOut>(RtMidi::LINUX_ALSA, impl_->clientName + " list", alsa->sink);
        });
        const MMRESULT in = Guarded([&] {
            alsa->in =
                MakePort<RtMidiIn>(RtMidi::LINUX_ALSA, impl_->clientName + " list", alsa->sink);
        });
        if (out == MMSYSERR_NOERROR || in == MMSYSERR_NOERROR) {
            impl_->alsa = std::move(alsa);
        }
    }
    // Without a JACK server each listing simply finds no JACK ports.
    impl_->useJack = options.useJack && has(RtMidi::UNIX_JACK);
}

RtMidiService::~RtMidiService() {
    // Devices left open by a careless owner still stop cleanly before the observers go.
    impl_->openInputs.clear();
    impl_->openOutputs.clear();
}

// --- output ---

std::uint32_t RtMidiService::midiOutGetNumDevs() {
    std::lock_guard lock(impl_->mutex);
    impl_->ListOutputs();
    return static_cast<std::uint32_t>(impl_->outputs.size());
}

MMRESULT RtMidiService::midiOutGetDevCaps(std::uint32_t deviceId, MIDIOUTCAPS* caps,
                                          std::uint32_t capsSize) {
    std::lock_guard lock(impl_->mutex);
    if (caps == nullptr || capsSize != sizeof(MIDIOUTCAPS)) {
        return MMSYSERR_INVALPARAM;
    }
    if (deviceId == MIDI_MAPPER) {
        *caps = MIDIOUTCAPS{};
        CopyDeviceName(kMapperName, caps->szPname);
        return MMSYSERR_NOERROR;
    }
    if (!impl_->outputsListed) {
        impl_->ListOutputs();
    }
    if (deviceId >= impl_->outputs.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    *caps = MIDIOUTCAPS{};
    CopyDeviceName(impl_->outputs[deviceId].name, caps->szPname);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiOutOpen(HMIDIOUT* handle, std::uint32_t deviceId,
                                    MidiCallbackProc callback, std::uintptr_t instance,
                                    std::uint32_t flags) {
    std::lock_guard lock(impl_->mutex);
    if (handle == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags != CALLBACK_FUNCTION && flags != 0) {
        return MMSYSERR_INVALFLAG;
    }
    if (!impl_->outputsListed) {
        impl_->ListOutputs();
    }
    // The mapper forwards to the first device.
    const std::uint32_t index = deviceId == MIDI_MAPPER ? 0 : deviceId;
    if (index >= impl_->outputs.size()) {
        return deviceId == MIDI_MAPPER ? MIDIERR_NODEVICE : MMSYSERR_BADDEVICEID;
    }
    const ListedDevice& listed = impl_->outputs[index];
    auto sink = std::make_unique<ErrorSink>();
    std::unique_ptr<RtMidiOut> port;
    MMRESULT result = Guarded([&] {
        port = MakePort<RtMidiOut>(ApiOf(listed.backend), impl_->clientName + " out", *sink);
    });
    if (result == MMSYSERR_NOERROR) {
        result = OpenByName(*port, *sink, listed.rawName, "out");
    }
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    std::unique_ptr<JackCycleWatch> watch;
    if (listed.backend == Backend::Jack) {
        watch = JackCycleWatch::Open(impl_->clientName + " watch");
        // The connection RtMidi just made joins the graph at a later cycle; a message sent
        // before that would be lost.
        if (watch) {
            static_cast<void>(watch->WaitForCycle());
        }
    }
    std::unique_ptr<AlsaPortWatch> portWatch;
    if (listed.backend == Backend::Alsa) {
        portWatch = AlsaPortWatch::Open(listed.rawName, impl_->clientName + " watch");
    }
    const std::uintptr_t raw = impl_->nextHandle++;
    impl_->openOutputs.emplace(raw, std::make_unique<OutputDevice>(
                                        std::move(port), std::move(sink), std::move(watch),
                                        std::move(portWatch), raw,
                                        flags == CALLBACK_FUNCTION ? callback : nullptr, instance));
    *handle = HMIDIOUT{raw};
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) {
    std::lock_guard lock(impl_->mutex);
    OutputDevice* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    const int length = ShortMessageWireLength(static_cast<std::uint8_t>(message & 0xFF));
    if (length == 0) {
        return MMSYSERR_INVALPARAM;
    }
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(message),
                                   static_cast<std::uint8_t>(message >> 8),
                                   static_cast<std::uint8_t>(message >> 16)};
    return device->Send(bytes, static_cast<std::size_t>(length));
}

MMRESULT RtMidiService::midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                             std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    OutputDevice* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = CheckHeader(header, headerSize); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Prepare(*header);
}

MMRESULT RtMidiService::midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    OutputDevice* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = CheckHeader(header, headerSize); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Queue(*header);
}

MMRESULT RtMidiService::midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                               std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    OutputDevice* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = CheckHeader(header, headerSize); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Unprepare(*header);
}

MMRESULT RtMidiService::midiOutClose(HMIDIOUT handle) {
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->openOutputs.find(Raw(handle));
    if (found == impl_->openOutputs.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    if (found->second->HasPending()) {
        return MIDIERR_STILLPLAYING;
    }
    // Joins the sending thread: no callback runs for this handle afterwards.
    impl_->openOutputs.erase(found);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiOutGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) {
    return CopyServiceErrorText(error, text, textSize);
}

// --- input ---

std::uint32_t RtMidiService::midiInGetNumDevs() {
    std::lock_guard lock(impl_->mutex);
    impl_->ListInputs();
    return static_cast<std::uint32_t>(impl_->inputs.size());
}

MMRESULT RtMidiService::midiInGetDevCaps(std::uint32_t deviceId, MIDIINCAPS* caps,
                                         std::uint32_t capsSize) {
    std::lock_guard lock(impl_->mutex);
    if (caps == nullptr || capsSize != sizeof(MIDIINCAPS)) {
        return MMSYSERR_INVALPARAM;
    }
    if (!impl_->inputsListed) {
        impl_->ListInputs();
    }
    if (deviceId >= impl_->inputs.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    *caps = MIDIINCAPS{};
    CopyDeviceName(impl_->inputs[deviceId].name, caps->szPname);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInOpen(HMIDIIN* handle, std::uint32_t deviceId,
                                   MidiCallbackProc callback, std::uintptr_t instance,
                                   std::uint32_t flags) {
    std::lock_guard lock(impl_->mutex);
    if (handle == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags != CALLBACK_FUNCTION && flags != 0) {
        return MMSYSERR_INVALFLAG;
    }
    if (!impl_->inputsListed) {
        impl_->ListInputs();
    }
    if (deviceId >= impl_->inputs.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    const ListedDevice& listed = impl_->inputs[deviceId];
    const std::uintptr_t raw = impl_->nextHandle++;
    auto device =
        std::make_unique<InputDevice>(std::make_unique<ErrorSink>(), raw,
                                      flags == CALLBACK_FUNCTION ? callback : nullptr, instance);
    MMRESULT result = Guarded([&] {
        auto port =
            MakePort<RtMidiIn>(ApiOf(listed.backend), impl_->clientName + " in", device->Sink());
        // Everything comes through, System Exclusive included; the port filters what it keeps.
        port->ignoreTypes(false, false, false);
        port->setCallback(&InputDevice::OnMessage, device.get());
        device->Attach(std::move(port));
    });
    if (result == MMSYSERR_NOERROR) {
        result = OpenByName(device->Port(), device->Sink(), listed.rawName, "in");
    }
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    impl_->openInputs.emplace(raw, std::move(device));
    *handle = HMIDIIN{raw};
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header,
                                            std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = CheckHeader(header, headerSize); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Prepare(*header);
}

MMRESULT RtMidiService::midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = CheckHeader(header, headerSize); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->AddBuffer(*header);
}

MMRESULT RtMidiService::midiInStart(HMIDIIN handle) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    device->Start();
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInReset(HMIDIIN handle) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    device->Reset();
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header,
                                              std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = CheckHeader(header, headerSize); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Unprepare(*header);
}

MMRESULT RtMidiService::midiInClose(HMIDIIN handle) {
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->openInputs.find(Raw(handle));
    if (found == impl_->openInputs.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    if (found->second->HasBuffers()) {
        return MIDIERR_STILLPLAYING;
    }
    impl_->openInputs.erase(found); // no callback runs for this handle afterwards
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) {
    return CopyServiceErrorText(error, text, textSize);
}

} // namespace zelton::midi
