#pragma once
// The bench on which the MIDI service contract runs through a real JACK server: output devices
// are JACK MIDI sinks and input devices JACK MIDI sources, each a helper process of its own, and
// what went through JACK is judged by the rule of JackTestSupport.h.

#include "JackTestSupport.h"
#include "midi/MidiService.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelton::test {

class JackBench {
public:
    static constexpr bool kCanFailOnWire = false;
    static constexpr bool kCanStallWire = false;

    // The service under test; the bench keeps it.
    explicit JackBench(std::unique_ptr<midi::MidiService> service);
    ~JackBench();
    JackBench(const JackBench&) = delete;
    JackBench& operator=(const JackBench&) = delete;

    midi::MidiService& Service() { return *service_; }
    std::string AddOutput();
    std::string AddInput();
    std::vector<std::string> OutputFaults(const std::string& name,
                                          const std::vector<Bytes>& expected);
    bool ExcusedSendFailure(const std::string& name, midi::MMRESULT result);
    bool Play(const std::string& name, const Bytes& message);
    bool ExcusedInputLoss(const std::string& name, std::size_t lost);
    void FailNextOnWire(midi::MMRESULT) {}
    void StallWire(bool) {}

private:
    struct Played {
        std::unique_ptr<JackSource> source;
        std::vector<std::uint32_t> sentFrames;
    };

    std::string NextClient(const char* role);

    std::unique_ptr<midi::MidiService> service_;
    std::map<std::string, std::unique_ptr<JackSink>> sinks_;
    std::map<std::string, Played> sources_;
    int clients_ = 0;
};

} // namespace zelton::test
