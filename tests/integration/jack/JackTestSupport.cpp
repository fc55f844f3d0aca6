/*
 * Runs the helper programs and the private server for the JACK integration tests, and judges what
 * arrived against what was sent. JackSink and JackSource drive a helper process by writing lines
 * to it and reading its reply lines, starting with a "ready" line that names its port. AwaitEvents
 * keeps every line it reads in read_; LastEventFrame searches those lines, and Collect takes them
 * over before reading the rest and ending the process, so Collect comes last. CheckDelivery
 * matches arrivals to sent messages in order and excuses a missing one only by xrun or
 * skipped-cycle frames between its neighbours. OwnJackServer runs the start and stop scripts,
 * exports the server's environment into this process, and sends signals to the process named in
 * the pid file.
 */
#include "JackTestSupport.h"

#include "midi/MidiService.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/types.h>
#include <thread>

namespace zelton::test {

namespace {

// "ready NAME [NUMBER...]": the name may hold blanks; `numbers` trailing words are numbers.
bool ParseReady(const std::string& line, std::size_t numbers, std::string& name,
                std::vector<unsigned>& values) {
    // Splitting on whitespace collapses runs of blanks inside the name to single spaces. For
    // example, "ready my port 48000 256" with numbers 2 gives the name "my port" and the values
    // {48000, 256}.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    // The line needs "ready", at least one name word and the trailing numbers. The numbers are
    // counted from the end, so the name may have any number of words.
    if (words.size() < 2 + numbers || words.front() != "ready") {
        return false;
    }
    for (std::size_t i = words.size() - numbers; i < words.size(); ++i) {
        // Only all-digit words pass. Values pushed before a later word fails stay in `values`,
        // which is why JackSource::Start clears them before its second attempt.
        if (words[i].find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        values.push_back(static_cast<unsigned>(std::stoul(words[i])));
    }
    name.clear();
    for (std::size_t i = 1; i < words.size() - numbers; ++i) {
        name += (name.empty() ? "" : " ") + words[i];
    }
    return !name.empty();
}

// Marks a message with no known frame, so a real frame equal to the maximum would be taken as
// unknown.
constexpr std::uint32_t kNoFrame = std::numeric_limits<std::uint32_t>::max();

// Frames as signed distances from `origin`, so that a wrap of the frame counter does no harm.
std::int64_t Since(std::uint32_t frame, std::uint32_t origin) {
    // The distance is computed modulo 2^32 and then read as signed. For example, frame 5 after
    // origin 0xFFFFFFF0 gives +21, and frame 0xFFFFFFF0 against origin 5 gives -21.
    return static_cast<std::int32_t>(frame - origin);
}

} // namespace

// Writes upper-case byte pairs separated by single spaces, so {0xF0, 0x7D} becomes "F0 7D". The
// 4-char buffer holds the space, two digits and the terminator.
std::string Hex(const Bytes& bytes) {
    std::string text;
    char hex[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(hex, sizeof hex, "%s%02X", text.empty() ? "" : " ", byte);
        text += hex;
    }
    return text;
}

// --- the sink ---

JackSink::JackSink(std::string program, std::string client)
    : program_(std::move(program)), client_(std::move(client)) {}

bool JackSink::Start(int count, std::chrono::milliseconds timeout,
                     const std::vector<std::string>& extra) {
    // Kept so that Finish waits for this many events.
    count_ = count;
    std::vector<std::string> arguments = {"--client",     client_,
                                          "--count",      std::to_string(count),
                                          "--timeout-ms", std::to_string(timeout.count() + 30000)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (!process_.Start(program_, arguments)) {
        return false;
    }
    // Only the first line is read, within `timeout`. It must end in exactly two numbers, taken as
    // the rate and then the period.
    const auto line = process_.ReadLine(timeout);
    std::vector<unsigned> values;
    if (!line || !ParseReady(*line, 2, portName_, values)) {
        return false;
    }
    rate_ = values[0];
    period_ = values[1];
    return true;
}

SinkReport JackSink::Finish(std::chrono::milliseconds timeout) {
    return Collect(static_cast<std::size_t>(count_), timeout);
}

// `events` is a running total since Start, not an increment, so callers pass the count they
// already have plus one. Non-event lines are kept in read_ too, so Collect can still parse them.
bool JackSink::AwaitEvents(std::size_t events, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (eventsRead_ < events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Once the deadline has passed, no further read happens and the wait fails.
        const auto line = left.count() > 0 ? process_.ReadLine(left) : std::nullopt;
        if (!line) {
            return false;
        }
        eventsRead_ += line->rfind("event ", 0) == 0 ? 1 : 0;
        read_ += *line + "\n";
    }
    return true;
}

// Only the last "event " occurrence is checked. If it does not start a line, the result is empty
// rather than an earlier match. For example, "event 1024 F0 7F" yields 1024.
std::optional<std::uint32_t> JackSink::LastEventFrame() const {
    const std::size_t at = read_.rfind("event ");
    if (at == std::string::npos || (at > 0 && read_[at - 1] != '\n')) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::stoul(read_.substr(at + 6)));
}

// Moving read_ out means LastEventFrame finds nothing after this call. A `size` of 0 counts every
// event line; otherwise only lines with `size` bytes count, since "event FRAME" plus `size` byte
// words has size+1 spaces.
SinkReport JackSink::Collect(std::size_t events, std::chrono::milliseconds timeout,
                             std::size_t size) {
    SinkReport report;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string lines = std::move(read_);
    // "event FRAME" and one word a byte.
    const auto counts = [size](const std::string& line) {
        if (line.rfind("event ", 0) != 0) {
            return false;
        }
        return size == 0 ||
               static_cast<std::size_t>(std::count(line.begin(), line.end(), ' ')) == size + 1;
    };
    // Events that AwaitEvents already read count toward `events`, so they are not waited for
    // again.
    std::size_t seen = 0;
    std::istringstream earlier(lines);
    for (std::string line; std::getline(earlier, line);) {
        seen += counts(line) ? 1 : 0;
    }
    // Reading stops at the deadline or when no line arrives. A shortfall only shows in
    // report.finished.
    while (seen < events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto line = left.count() > 0 ? process_.ReadLine(left) : std::nullopt;
        if (!line) {
            break;
        }
        seen += counts(*line) ? 1 : 0;
        lines += *line + "\n";
    }
    // The input is closed and the exit awaited for up to 10 s. `finished` needs both enough
    // counted events and exit status 0, and any output left over is parsed with the rest.
    process_.CloseInput();
    const std::optional<int> status = process_.Wait(std::chrono::seconds(10));
    report.finished = seen >= events && status == 0;
    lines += process_.TakeOutput();
    std::istringstream in(lines);
    // Lines are read as follows. "event FRAME HEX..." adds an arrival, "xruns N" sets the count,
    // and "xrun FRAME" and "skip FRAME" append to their frame lists. Any other line is ignored.
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "event") {
            SinkArrival arrival;
            words >> arrival.frame;
            for (std::string hex; words >> hex;) {
                arrival.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
            }
            report.arrivals.push_back(std::move(arrival));
        } else if (word == "xruns") {
            words >> report.xruns;
        } else if (word == "xrun" || word == "skip") {
            std::uint32_t frame = 0;
            words >> frame;
            (word == "xrun" ? report.xrunFrames : report.skipFrames).push_back(frame);
        }
    }
    report.errors = process_.Errors();
    return report;
}

// --- the source ---

JackSource::JackSource(std::string program, std::string client)
    : program_(std::move(program)), client_(std::move(client)) {}

bool JackSource::Start(std::chrono::milliseconds timeout) {
    if (!process_.Start(program_, {"--client", client_})) {
        return false;
    }
    const auto line = process_.ReadLine(timeout);
    if (!line) {
        return false;
    }
    // A JACK source tells its period after the name; other sources do not.
    std::vector<unsigned> values;
    // The first attempt takes the last word as the period. If that fails (for example "ready src",
    // which is too short), the whole tail is read as the name. A name ending in a numeric word
    // would be read as a period.
    if (ParseReady(*line, 1, portName_, values)) {
        period_ = values[0];
        return true;
    }
    // The failed attempt may have pushed values already.
    values.clear();
    return ParseReady(*line, 0, portName_, values);
}

std::optional<std::uint32_t> JackSource::Send(const std::string& hex,
                                              std::chrono::milliseconds timeout) {
    // The reply must be "sent N FRAME" with N one past the previous count. sent_ advances whenever
    // the first word is "sent", even if N then mismatches.
    if (!process_.Write(hex + "\n")) {
        return std::nullopt;
    }
    const auto line = process_.ReadLine(timeout);
    std::istringstream in(line.value_or(""));
    std::string word;
    int number = 0;
    std::uint32_t frame = 0;
    in >> word >> number >> frame;
    if (word != "sent" || number != ++sent_) {
        return std::nullopt;
    }
    return frame;
}

// Each number after the word "xruns" in the reply is one frame, and a reply with no frames gives
// an empty list.
std::optional<std::vector<std::uint32_t>> JackSource::Xruns(std::chrono::milliseconds timeout) {
    if (!process_.Write("xruns\n")) {
        return std::nullopt;
    }
    const auto line = process_.ReadLine(timeout);
    std::istringstream in(line.value_or(""));
    std::string word;
    in >> word;
    if (word != "xruns") {
        return std::nullopt;
    }
    std::vector<std::uint32_t> frames;
    for (std::uint32_t frame = 0; in >> frame;) {
        frames.push_back(frame);
    }
    return frames;
}

// --- judging ---

Bytes ConverterParameter(int parameter, int value) {
    // The value is split into its bits above the low nibble and the low nibble; for example, value
    // 0x23 becomes the bytes 0x02, 0x03.
    return {0xF0,
            0x70,
            0x7D,
            0x00,
            static_cast<std::uint8_t>(parameter),
            static_cast<std::uint8_t>(value >> 4),
            static_cast<std::uint8_t>(value & 0x0F),
            0xF7};
}

// This is a greedy subsequence check: each arrival must equal a sent entry after the one the
// previous arrival matched. With sent {A,B,C}: arrivals {A,C} pass, {B,A} fail, and {A,A} fail. An
// empty arrival list passes.
bool InOrderWithin(const std::vector<Bytes>& arrived, const std::vector<Bytes>& sent) {
    std::size_t next = 0;
    for (const Bytes& message : arrived) {
        while (next < sent.size() && sent[next] != message) {
            ++next;
        }
        if (next == sent.size()) {
            return false;
        }
        ++next;
    }
    return true;
}

std::string Delivery::FaultText() const {
    std::string text;
    for (const std::string& fault : faults) {
        text += fault + "\n";
    }
    return text;
}

void Delivery::PrintExcused(const std::string& what) const {
    for (const std::string& line : excused) {
        std::printf("%s: excused: %s\n", what.c_str(), line.c_str());
    }
    std::fflush(stdout);
}

bool OnPipeWire() {
    const char* kind = std::getenv("ZELTON_JACK_SERVER");
    return kind != nullptr && std::string(kind) == "pipewire";
}

// The window runs from one period before `from` up to and including `to`, in signed frame
// distance.
bool LeftOutBetween(const SinkReport& report, std::uint32_t from, std::uint32_t to,
                    unsigned period) {
    for (const std::uint32_t skip : report.skipFrames) {
        if (Since(skip, from) >= -static_cast<std::int64_t>(period) && Since(skip, to) <= 0) {
            return true;
        }
    }
    return false;
}

// Any xrun counts; a skipped cycle counts only when running on PipeWire.
bool RanLate(const SinkReport& report) {
    return !report.xrunFrames.empty() || (OnPipeWire() && !report.skipFrames.empty());
}

// The window is widened by `slack` frames on both sides.
bool XrunBetween(const std::vector<std::uint32_t>& xrunFrames, std::uint32_t from, std::uint32_t to,
                 std::uint32_t slack) {
    for (const std::uint32_t xrun : xrunFrames) {
        if (Since(xrun, from) >= -static_cast<std::int64_t>(slack) &&
            Since(xrun, to) <= static_cast<std::int64_t>(slack)) {
            return true;
        }
    }
    return false;
}

Delivery CheckDelivery(const std::vector<Bytes>& expected, const std::vector<Bytes>& arrived,
                       const std::vector<std::uint32_t>& arrivalFrames,
                       const std::vector<std::uint32_t>& expectedFrames,
                       const std::vector<std::uint32_t>& xrunFrames, std::uint32_t slack,
                       const std::vector<std::uint32_t>* skipFrames, std::uint32_t period) {
    Delivery delivery;
    std::vector<bool> arrivedAt(expected.size(), false);
    // Frame of the arrival that matched each expected message.
    std::vector<std::uint32_t> frameOf(expected.size(), kNoFrame);
    // `next` is one past the last matched index, and matching only searches forward so order is
    // kept. With expected {A,B,C} and arrivals {B,A}: B matches index 1, then A is reported as
    // coming again or out of order. A is then judged missing below.
    std::size_t next = 0;
    for (std::size_t a = 0; a < arrived.size(); ++a) {
        std::size_t found = next;
        while (found < expected.size() && expected[found] != arrived[a]) {
            ++found;
        }
        if (found == expected.size()) {
            bool earlier = false;
            for (std::size_t e = 0; e < next && !earlier; ++e) {
                earlier = expected[e] == arrived[a];
            }
            delivery.faults.push_back(
                "arrival " + std::to_string(a) + " (" + Hex(arrived[a]) +
                (earlier ? ") came again or out of order" : ") is no message that was sent"));
            continue;
        }
        arrivedAt[found] = true;
        // arrivalFrames may be shorter than `arrived`. Unmatched frames stay kNoFrame and are
        // skipped when looking for neighbours.
        if (a < arrivalFrames.size()) {
            frameOf[found] = arrivalFrames[a];
        }
        delivery.matched.push_back(found);
        next = found + 1;
    }
    std::vector<bool> used(xrunFrames.size(), false);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (arrivedAt[i]) {
            continue;
        }
        // The window between the neighbours that arrived (or the sender's frames of them).
        std::uint32_t from = kNoFrame;
        std::uint32_t to = kNoFrame;
        // The nearest earlier and later messages with known frames bound the window. When
        // expectedFrames is given, it must have one entry per expected message and is used in
        // place of arrival frames. A missing message at either end gets an open window on that
        // side.
        for (std::size_t before = i; before-- > 0;) {
            from = !expectedFrames.empty() ? expectedFrames[before] : frameOf[before];
            if (from != kNoFrame) {
                break;
            }
        }
        for (std::size_t after = i + 1; after < expected.size(); ++after) {
            to = !expectedFrames.empty() ? expectedFrames[after] : frameOf[after];
            if (to != kNoFrame) {
                break;
            }
        }
        // An xrun excuses at most one missing message: the first unused one inside [from - slack,
        // to + slack] is taken.
        std::optional<std::size_t> excuse;
        for (std::size_t x = 0; x < xrunFrames.size() && !excuse; ++x) {
            const bool afterFrom =
                from == kNoFrame || Since(xrunFrames[x], from) >= -static_cast<std::int64_t>(slack);
            const bool beforeTo =
                to == kNoFrame || Since(xrunFrames[x], to) <= static_cast<std::int64_t>(slack);
            if (!used[x] && afterFrom && beforeTo) {
                excuse = x;
            }
        }
        std::optional<std::uint32_t> skipped;
        // The skip window runs from one period before `from` to `to`, with no slack after it.
        if (skipFrames != nullptr) {
            for (const std::uint32_t skip : *skipFrames) {
                const bool afterFrom =
                    from == kNoFrame || Since(skip, from) >= -static_cast<std::int64_t>(period);
                const bool beforeTo = to == kNoFrame || Since(skip, to) <= 0;
                if (!skipped && afterFrom && beforeTo) {
                    skipped = skip;
                }
            }
        }
        const std::string message = "message " + std::to_string(i) + " (" + Hex(expected[i]) + ")";
        // When a skip list is given, an xrun excuses only together with a skipped cycle; without a
        // list, an xrun alone excuses. On PipeWire a skipped cycle alone is enough. The fault text
        // names what was absent.
        if (excuse && (skipFrames == nullptr || skipped)) {
            used[*excuse] = true;
            delivery.excused.push_back(
                message + " lost; the server reported an xrun at frame " +
                std::to_string(xrunFrames[*excuse]) + " between its neighbours" +
                (skipped ? " and ran the cycle at frame " + std::to_string(*skipped) +
                               " without the receiver"
                         : std::string()));
        } else if (skipped && OnPipeWire()) {
            delivery.excused.push_back(message + " lost; PipeWire ran the cycle at frame " +
                                       std::to_string(*skipped) +
                                       " without the receiver, between its neighbours");
        } else {
            delivery.faults.push_back(
                message + " is missing, and the server " +
                (excuse ? "ran every cycle with the receiver" : "reported no xrun") +
                " between its neighbours");
        }
    }
    return delivery;
}

// Passing the report's skip frames means an xrun here excuses only when a skipped cycle also falls
// in the window. The slack is kXrunSlackPeriods periods.
Delivery CheckDelivery(const std::vector<Bytes>& expected, const SinkReport& report,
                       unsigned period) {
    std::vector<Bytes> arrived;
    std::vector<std::uint32_t> frames;
    for (const SinkArrival& arrival : report.arrivals) {
        arrived.push_back(arrival.bytes);
        frames.push_back(arrival.frame);
    }
    return CheckDelivery(expected, arrived, frames, {}, report.xrunFrames,
                         kXrunSlackPeriods * period, &report.skipFrames, period);
}

namespace {

// Swaps the file name after the last slash. For example, "/a/b/start.sh" with "x.sh" gives
// "/a/b/x.sh", and a script with no slash gives just "x.sh".
std::string Beside(const std::string& script, const std::string& name) {
    const std::size_t slash = script.rfind('/');
    return (slash == std::string::npos ? std::string() : script.substr(0, slash + 1)) + name;
}

// Exports the lines "export NAME=VALUE ..." and "unset NAME ..." of pipewire-start.sh's env file
// into this process (the values are written without quotes there: plain paths and addresses).
bool ApplyEnvironmentFile(const std::string& file) {
    // Fails only when the file cannot be opened. Any first word other than "unset" is treated as
    // export, and words without '=' are skipped.
    std::ifstream in(file);
    if (!in) {
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        for (std::string word; words >> word;) {
            if (verb == "unset") {
                ::unsetenv(word.c_str());
            } else if (const std::size_t equals = word.find('='); equals != std::string::npos) {
                ::setenv(word.substr(0, equals).c_str(), word.substr(equals + 1).c_str(), 1);
            }
        }
    }
    return true;
}

} // namespace

// Polls every 20 ms for up to 5 s until the name's presence in the output or input listing equals
// `listed`. It returns true at once if the listing already agrees.
bool AwaitListing(midi::MidiService& service, const std::string& name, bool output, bool listed) {
    const auto lists = [&] {
        const std::uint32_t count =
            output ? service.midiOutGetNumDevs() : service.midiInGetNumDevs();
        for (std::uint32_t id = 0; id < count; ++id) {
            std::string found;
            if (output) {
                midi::MIDIOUTCAPS caps;
                if (service.midiOutGetDevCaps(id, &caps, sizeof caps) == midi::MMSYSERR_NOERROR) {
                    found = caps.szPname.data();
                }
            } else {
                midi::MIDIINCAPS caps;
                if (service.midiInGetDevCaps(id, &caps, sizeof caps) == midi::MMSYSERR_NOERROR) {
                    found = caps.szPname.data();
                }
            }
            if (found == name) {
                return true;
            }
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lists() != listed) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

OwnJackServer::OwnJackServer(std::string startScript, std::string stopScript, std::string stateDir,
                             unsigned rate, unsigned period)
    : startScript_(std::move(startScript)), stopScript_(std::move(stopScript)),
      stateDir_(std::move(stateDir)), rate_(rate), period_(period), pipeWire_(OnPipeWire()) {
    // The PipeWire scripts are taken from the same directory as the given scripts.
    if (pipeWire_) {
        startScript_ = Beside(startScript_, "pipewire-start.sh");
        stopScript_ = Beside(stopScript_, "pipewire-stop.sh");
    }
}

// The server is resumed first, in case a test left it stopped, and then the stop script runs. Both
// results are ignored.
OwnJackServer::~OwnJackServer() {
    (void)Resume();
    (void)Stop();
}

// On a restart name_ holds the name read after the first start, so a JACK server is started again
// under the same name.
bool OwnJackServer::Start() {
    std::vector<std::string> arguments = {stateDir_};
    if (pipeWire_) {
        if (const char* quantum = std::getenv("ZELTON_PIPEWIRE_QUANTUM")) {
            arguments.emplace_back(quantum);
        }
    } else {
        arguments.push_back(std::to_string(rate_));
        arguments.push_back(std::to_string(period_));
        if (!name_.empty()) {
            arguments.push_back(name_);
        }
    }
    const ProgramResult started = RunProgram(startScript_, arguments, std::chrono::seconds(60));
    if (started.status != 0) {
        std::fprintf(stderr, "%s", started.err.c_str());
        return false;
    }
    // JACK_DEFAULT_SERVER and JACK_NO_START_SERVER make libjack clients in this process connect to
    // this named server without starting one of their own. PipeWire instead provides an env file.
    if (pipeWire_) {
        name_ = "pipewire";
        return ApplyEnvironmentFile(stateDir_ + "/env");
    }
    std::ifstream file(stateDir_ + "/server-name");
    std::getline(file, name_);
    if (name_.empty()) {
        return false;
    }
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    return true;
}

bool OwnJackServer::Stop() {
    return RunProgram(stopScript_, {stateDir_}, std::chrono::seconds(60)).status == 0;
}

// Returns 0 when the pid file is missing or unreadable; every caller here checks for a value above
// 0.
int OwnJackServer::Pid() const {
    std::ifstream file(stateDir_ + (pipeWire_ ? "/pipewire.pid" : "/jackd.pid"));
    int pid = 0;
    file >> pid;
    return pid;
}

bool OwnJackServer::Kill() {
    const int pid = Pid();
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0) {
        return false;
    }
    // Not our child (the start script detached it): wait until it is reaped, since a server of
    // the same name refuses to start while the dead one's process number is still taken.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A failing probe means the process is gone. The pid file is then removed, so Pid gives 0,
        // and Pause, Resume and Kill fail until the next Start writes it again.
        if (::kill(pid, 0) != 0) {
            std::remove((stateDir_ + (pipeWire_ ? "/pipewire.pid" : "/jackd.pid")).c_str());
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// SIGSTOP freezes the server without ending it, so its clients get no answers until Resume sends
// SIGCONT.
bool OwnJackServer::Pause() {
    const int pid = Pid();
    return pid > 0 && ::kill(pid, SIGSTOP) == 0;
}

bool OwnJackServer::Resume() {
    const int pid = Pid();
    return pid > 0 && ::kill(pid, SIGCONT) == 0;
}

} // namespace zelton::test
