/*
 * Wraps a MidiService for JACK tests. It starts sink and source helper programs as JACK clients,
 * waits until the service lists their ports, and keeps each helper under its port name.
 * OutputFaults checks what a sink received against what was sent, with CheckDelivery. The Excused
 * methods accept a failed send or a lost message only when the server reported xruns at the time.
 * Each check writes what it excused to standard output under the current test's name.
 */
#include "JackBench.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton::test {

using namespace std::chrono_literals;

JackBench::JackBench(std::unique_ptr<midi::MidiService> service) : service_(std::move(service)) {}

// The helpers end before the service goes.
JackBench::~JackBench() = default;

std::string JackBench::NextClient(const char* role) {
    // Example: the second client of process 1234 with role "sink" is "zelton-sink-1234-2". The
    // counter is incremented first, so numbering starts at 1.
    return "zelton-" + std::string(role) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(++clients_);
}

std::string JackBench::AddOutput() {
    auto sink = std::make_unique<JackSink>(ZELTON_JACK_SINK_PROGRAM, NextClient("sink"));
    if (!sink->Start(0, 20s)) {
        ADD_FAILURE() << "the JACK sink did not start";
        return {};
    }
    const std::string name = sink->PortName();
    // A port that is never listed counts as a test failure, but the sink is kept and its name
    // returned all the same.
    if (!AwaitListing(*service_, name, true)) {
        ADD_FAILURE() << "the service does not list " << name;
    }
    sinks_.emplace(name, std::move(sink));
    return name;
}

std::string JackBench::AddInput() {
    auto source = std::make_unique<JackSource>(ZELTON_JACK_SOURCE_PROGRAM, NextClient("source"));
    if (!source->Start(20s)) {
        ADD_FAILURE() << "the JACK source did not start";
        return {};
    }
    const std::string name = source->PortName();
    if (!AwaitListing(*service_, name, false)) {
        ADD_FAILURE() << "the service does not list " << name;
    }
    sources_.emplace(name, Played{std::move(source), {}});
    return name;
}

std::vector<std::string> JackBench::OutputFaults(const std::string& name,
                                                 const std::vector<Bytes>& expected) {
    const auto found = sinks_.find(name);
    if (found == sinks_.end()) {
        return {"no such sink"};
    }
    // The service reports a message sent once it passed into the graph: what has not arrived
    // by now, or soon after, was lost.
    const SinkReport report = found->second->Collect(expected.size(), 2s);
    const Delivery delivery = CheckDelivery(expected, report, found->second->Period());
    delivery.PrintExcused(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The sink's own error text is added as one more fault after the delivery faults.
    std::vector<std::string> faults = delivery.faults;
    if (!report.errors.empty()) {
        faults.push_back("the sink said: " + report.errors);
    }
    return faults;
}

bool JackBench::ExcusedSendFailure(const std::string& name, midi::MMRESULT result) {
    const auto found = sinks_.find(name);
    if (result != midi::MIDIERR_UNCONFIRMED || found == sinks_.end()) {
        return false;
    }
    // Unconfirmed is the environment's only while the server reported running late.
    const SinkReport report = found->second->Collect(0, 2s);
    sinks_.erase(found);
    if (!RanLate(report)) {
        return false;
    }
    std::printf("%s: excused: a send to %s was unconfirmed; the server reported %zu xruns\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), name.c_str(),
                report.xrunFrames.size());
    std::fflush(stdout);
    return true;
}

bool JackBench::Play(const std::string& name, const Bytes& message) {
    const auto found = sources_.find(name);
    if (found == sources_.end()) {
        return false;
    }
    // A long System Exclusive message goes in chunks, one an event, as JACK's MIDI drivers hand
    // it over.
    constexpr std::size_t kChunk = 256;
    // Example: a 600-byte message goes in three sends, bytes 0–255, 256–511 and 512–599, and each
    // send's frame is recorded.
    for (std::size_t at = 0; at < message.size(); at += kChunk) {
        const auto end =
            message.begin() + static_cast<std::ptrdiff_t>(std::min(at + kChunk, message.size()));
        const auto frame = found->second.source->Send(
            Hex(Bytes(message.begin() + static_cast<std::ptrdiff_t>(at), end)), 10s);
        // A failed chunk stops the play. The frames of the chunks sent before it stay recorded.
        if (!frame) {
            return false;
        }
        found->second.sentFrames.push_back(*frame);
    }
    return true;
}

bool JackBench::ExcusedInputLoss(const std::string& name, std::size_t lost) {
    const auto found = sources_.find(name);
    if (found == sources_.end() || found->second.sentFrames.empty()) {
        return false;
    }
    const auto xruns = found->second.source->Xruns(10s);
    if (!xruns) {
        return false;
    }
    // An xrun counts when it falls between the first and last frame played, widened by this slack
    // on each side.
    const std::uint32_t slack = kXrunSlackPeriods * found->second.source->Period();
    const std::vector<std::uint32_t>& sent = found->second.sentFrames;
    std::size_t within = 0;
    for (const std::uint32_t xrun : *xruns) {
        // Each xrun is checked on its own, so the count is how many xruns fall in that range.
        within += XrunBetween({xrun}, sent.front(), sent.back(), slack) ? 1 : 0;
    }
    // Each lost message needs one xrun of its own. For example, two lost messages with one xrun in
    // range are not excused.
    if (within < lost) {
        return false;
    }
    std::printf("%s: excused: %zu played message(s) lost; the server reported %zu xrun(s) while "
                "they were played\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), lost, within);
    std::fflush(stdout);
    return true;
}

} // namespace zelton::test
