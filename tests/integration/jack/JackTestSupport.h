#pragma once
// Running the JACK MIDI sink and source from a test, and judging what arrived through JACK.
//
// The rule for judging: wrong, duplicated or reordered bytes fail at once. A missing message is
// excused only when the JACK server reported an xrun between the neighbouring arrivals (a
// non-realtime server on a busy machine runs late, and the events of a late cycle may be lost),
// at most one message per xrun; every excused message is printed in the test's output. Where the
// receiver can tell (the sink), the server must also have run a cycle without it between the
// neighbours: on a busy machine the dummy server reports an xrun every few milliseconds, often
// for a cycle that merely started late, so an xrun alone would excuse almost any loss. PipeWire
// tells a client that was left out of a cycle of no xrun: there the cycle the receiver itself saw
// it was left out of excuses the loss alone.

#include "ChildProcess.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelton::midi {
class MidiService;
}

namespace zelton::test {

using Bytes = std::vector<std::uint8_t>;

// The server tells a client of an xrun after the late cycle, when its notification thread gets to
// run: on a loaded machine that was seen to take 20 periods. An xrun reported up to this many
// periods outside a window still counts as inside it; the cycle the receiver was left out of,
// which it knows exactly, keeps the excuse tied to the loss.
inline constexpr std::uint32_t kXrunSlackPeriods = 48;

struct SinkArrival {
    std::uint32_t frame = 0; // JACK frame time
    Bytes bytes;
};

struct SinkReport {
    std::vector<SinkArrival> arrivals;
    std::vector<std::uint32_t> xrunFrames; // about when the server reported each xrun
    std::vector<std::uint32_t> skipFrames; // cycles the server ran without the sink
    unsigned xruns = 0;                    // as the sink counted them at its end
    bool finished = false;                 // ended by itself, having seen the count of events
    std::string errors;                    // what it wrote on standard error
};

// zelton-jack-sink as a child process. Start() returns once its port exists.
class JackSink {
public:
    JackSink(std::string program, std::string client);
    JackSink(const JackSink&) = delete;
    JackSink& operator=(const JackSink&) = delete;

    // Records until `count` events arrived (0: no limit) or Finish() gives up waiting. `extra`
    // options go to the program as they stand.
    [[nodiscard]] bool Start(int count, std::chrono::milliseconds timeout,
                             const std::vector<std::string>& extra = {});
    [[nodiscard]] const std::string& PortName() const { return portName_; }
    [[nodiscard]] unsigned Rate() const { return rate_; }
    [[nodiscard]] unsigned Period() const { return period_; }
    // Waits up to `timeout` for the sink to end by itself (at once for a sink without a count),
    // then makes it end (closing its input) and collects what it recorded.
    [[nodiscard]] SinkReport Finish(std::chrono::milliseconds timeout);
    // Waits up to `timeout` for `events` arrivals (of `size` bytes each, where not 0), then makes
    // the sink end and collects all.
    [[nodiscard]] SinkReport Collect(std::size_t events, std::chrono::milliseconds timeout,
                                     std::size_t size = 0);
    // Waits up to `timeout` until `events` arrivals in all were printed; the sink goes on.
    [[nodiscard]] bool AwaitEvents(std::size_t events, std::chrono::milliseconds timeout);
    // The frame of the last arrival AwaitEvents read.
    [[nodiscard]] std::optional<std::uint32_t> LastEventFrame() const;

private:
    std::string program_;
    std::string client_;
    ChildProcess process_;
    int count_ = 0;
    std::string portName_;
    unsigned rate_ = 0;
    unsigned period_ = 0;
    std::string read_; // what AwaitEvents read, for Collect
    std::size_t eventsRead_ = 0;
};

// zelton-jack-source as a child process: plays MIDI messages on a JACK output port.
class JackSource {
public:
    JackSource(std::string program, std::string client);
    JackSource(const JackSource&) = delete;
    JackSource& operator=(const JackSource&) = delete;

    [[nodiscard]] bool Start(std::chrono::milliseconds timeout);
    [[nodiscard]] const std::string& PortName() const { return portName_; }
    [[nodiscard]] unsigned Period() const { return period_; }
    // Plays one message (hex bytes, "90 3C 64"); returns the frame time of the cycle it went out
    // in, once it has, or nothing.
    [[nodiscard]] std::optional<std::uint32_t> Send(const std::string& hex,
                                                    std::chrono::milliseconds timeout);
    // About when the server reported each xrun to the source so far.
    [[nodiscard]] std::optional<std::vector<std::uint32_t>>
    Xruns(std::chrono::milliseconds timeout);

private:
    std::string program_;
    std::string client_;
    ChildProcess process_;
    std::string portName_;
    unsigned period_ = 0;
    int sent_ = 0;
};

// A JACK server of a test's own, started and stopped with the fixture's scripts under one of
// their fixed names; it comes back under the same name. Its state lives in `stateDir` (in the
// build tree), so that a run that died leaves a server that the next run's start stops first.
// The test may also kill it (as a crash does) or stop and continue it (SIGSTOP, SIGCONT).
//
// Where the environment says ZELTON_JACK_SERVER=pipewire (the test runs through pw-jack, on
// PipeWire's libjack) it is a PipeWire of the test's own instead, with wireplumber and a session
// bus, run by pipewire-start.sh and pipewire-stop.sh beside the given scripts, at PipeWire's own
// quantum unless ZELTON_PIPEWIRE_QUANTUM says one; the process it signals is pipewire, which
// runs the graph.
class OwnJackServer {
public:
    OwnJackServer(std::string startScript, std::string stopScript, std::string stateDir,
                  unsigned rate, unsigned period);
    ~OwnJackServer();
    OwnJackServer(const OwnJackServer&) = delete;
    OwnJackServer& operator=(const OwnJackServer&) = delete;

    [[nodiscard]] const std::string& Name() const { return name_; }
    // Starts the server and points this process's JACK clients, and the programs it starts from
    // then on, at it.
    [[nodiscard]] bool Start();
    // Returns once the server process has ended.
    [[nodiscard]] bool Stop();
    // SIGKILL, as a crash: returns once the process has ended. Its registration stays behind
    // until a server of the same name starts again.
    [[nodiscard]] bool Kill();
    [[nodiscard]] bool Pause();  // SIGSTOP
    [[nodiscard]] bool Resume(); // SIGCONT
    // The process that runs the graph (0 when none).
    [[nodiscard]] int Pid() const;

private:
    std::string startScript_;
    std::string stopScript_;
    std::string stateDir_;
    unsigned rate_;
    unsigned period_;
    bool pipeWire_ = false;
    std::string name_;
};

// The tests run on PipeWire's libjack (through pw-jack, ZELTON_JACK_SERVER=pipewire).
[[nodiscard]] bool OnPipeWire();

// A cycle the sink was left out of lies between the two frames (within a period before `from`),
// which on PipeWire excuses what an xrun excuses on JACK2.
[[nodiscard]] bool LeftOutBetween(const SinkReport& report, std::uint32_t from, std::uint32_t to,
                                  unsigned period);

// The server ran late while the sink ran: it reported an xrun, or (PipeWire, which tells only the
// late client itself of its xrun) left the sink out of a cycle. Only then is a message our side
// could not confirm the environment's doing.
[[nodiscard]] bool RanLate(const SinkReport& report);

// Waits (5 s at most) until `service` lists the output (or input) device `name`, or, with
// `listed` false, no longer lists it. A JACK client hears of another client's ports at once on
// JACK2 but only a moment after they came or went on PipeWire, whose registry tells each client
// of them in turn; jack.h promises neither.
[[nodiscard]] bool AwaitListing(midi::MidiService& service, const std::string& name, bool output,
                                bool listed = true);

// The converter's parameter message on MIDI channel 1, written out here and not taken from the
// program: F0 70 7D 00, the parameter, the value's high and low nibble, F7.
[[nodiscard]] Bytes ConverterParameter(int parameter, int value);

// True when every message of `arrived` is in `sent`, in the same order.
[[nodiscard]] bool InOrderWithin(const std::vector<Bytes>& arrived, const std::vector<Bytes>& sent);

// What a test learns from comparing what should have arrived with what did.
struct Delivery {
    std::vector<std::string> faults;  // each fails the test
    std::vector<std::string> excused; // each is printed
    std::vector<std::size_t> matched; // for each arrival in order, the expected message it is

    [[nodiscard]] std::string FaultText() const;
    // Prints the excused losses on standard output, one line each, with the test's name.
    void PrintExcused(const std::string& what) const;
};

// The expected messages against the arrivals, in order. `arrivalFrames` (one per arrival) and
// `expectedFrames` (one per expected message, when the sender knows when each went out) place
// a missing message between its neighbours; `xrunFrames` are the xruns that may excuse it;
// `slack` widens each window for an xrun reported a little late.
// `skipFrames`, when given, are the cycles the receiver was left out of; one must lie between
// the neighbours (within `period`) too.
[[nodiscard]] Delivery
CheckDelivery(const std::vector<Bytes>& expected, const std::vector<Bytes>& arrived,
              const std::vector<std::uint32_t>& arrivalFrames,
              const std::vector<std::uint32_t>& expectedFrames,
              const std::vector<std::uint32_t>& xrunFrames, std::uint32_t slack,
              const std::vector<std::uint32_t>* skipFrames = nullptr, std::uint32_t period = 0);
// The sink's report against the expected messages.
[[nodiscard]] Delivery CheckDelivery(const std::vector<Bytes>& expected, const SinkReport& report,
                                     unsigned period);
// True when an xrun was reported between the two frames (widened by slack), for a gap that is
// too short.
[[nodiscard]] bool XrunBetween(const std::vector<std::uint32_t>& xrunFrames, std::uint32_t from,
                               std::uint32_t to, std::uint32_t slack);
[[nodiscard]] std::string Hex(const Bytes& bytes);

} // namespace zelton::test
