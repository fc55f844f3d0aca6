// The ports over the system MIDI service while the JACK server itself goes away: killed (as a
// crash), stopped (SIGSTOP, a server that answers nothing) and started again. Nothing may crash,
// nothing may hold the caller up for more than about a second, the devices come back with the
// server, and a client given up while the server was stopped sends nothing twice once it runs
// again. The test runs a JACK server of its own (JACK2, or PipeWire through pw-jack), so the
// shared one stays up for the others.

#include "EventLoop.h"
#include "JackTestSupport.h"
#include "midi/MidiOutput.h"
#include "midi/jack/JackClient.h"
#include "midi/jack/JackOutputDevice.h"
#include "midi/rtmidi/RtMidiService.h"
#include "midi/service/OpenRules.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

namespace zelton::midi {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Everything the service does for a caller returns within this, whatever the server does.
constexpr auto kAnswerLimit = 1500ms;

std::string ClientName(const char* role) {
    return "zelton-" + std::string(role) + "-" + std::to_string(::getpid());
}

std::vector<std::string> Outputs(MidiService& service) {
    std::vector<std::string> names;
    const std::uint32_t count = service.midiOutGetNumDevs();
    for (std::uint32_t id = 0; id < count; ++id) {
        MIDIOUTCAPS caps;
        if (service.midiOutGetDevCaps(id, &caps, sizeof caps) == MMSYSERR_NOERROR) {
            names.emplace_back(caps.szPname.data());
        }
    }
    return names;
}

bool Lists(MidiService& service, const std::string& name) {
    const std::vector<std::string> names = Outputs(service);
    return std::find(names.begin(), names.end(), name) != names.end();
}

template <typename Action> std::chrono::milliseconds Timed(Action&& action) {
    const Clock::time_point start = Clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

class JackServerComesAndGoes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Start()); }
    // The converter's stand-in on the server, and its port opened by `port`.
    void OpenOnSink(MidiService& service, TMidiOutput& port) {
        sink_ =
            std::make_unique<zelton::test::JackSink>(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
        ASSERT_TRUE(sink_->Start(0, 20s));
        ASSERT_TRUE(zelton::test::AwaitListing(service, sink_->PortName(), true));
        port.SetProductName(sink_->PortName());
        ASSERT_TRUE(port.Open()) << port.ErrorText(port.LastResult());
    }

    zelton::test::OwnJackServer server_{ZELTON_JACK_START_SCRIPT, ZELTON_JACK_STOP_SCRIPT,
                                        ZELTON_JACK_OWN_STATE_DIR, ZELTON_JACK_RATE,
                                        ZELTON_JACK_PERIOD};
    std::unique_ptr<zelton::test::JackSink> sink_;
};

TEST_F(JackServerComesAndGoes, APortClosedAfterTheServerDiedAndTheDevicesWereListed) {
    RtMidiService service({"", false, true});
    {
        TMidiOutput port(service);
        OpenOnSink(service, port);
        ASSERT_TRUE(server_.Kill());
        (void)sink_->Finish(1s);
        // Listing once, then closing the port: the sequence that crashed inside libjack.
        const auto listing = Timed([&] { EXPECT_FALSE(Lists(service, sink_->PortName())); });
        EXPECT_LT(listing, kAnswerLimit);
        const auto closing = Timed([&] { EXPECT_NO_THROW((void)port.Close()); });
        EXPECT_LT(closing, kAnswerLimit);
        EXPECT_EQ(port.State(), kPortClosed);
        std::printf("server killed: listing %lld ms, closing the port %lld ms\n",
                    static_cast<long long>(listing.count()),
                    static_cast<long long>(closing.count()));
    }

    // The server comes back: the same service lists and opens the device again, and what is
    // sent arrives.
    ASSERT_TRUE(server_.Start());
    TMidiOutput again(service);
    sink_ = std::make_unique<zelton::test::JackSink>(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink_->Start(1, 20s));
    const Clock::time_point back = Clock::now();
    while (!Lists(service, sink_->PortName()) && Clock::now() - back < 5s) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(Lists(service, sink_->PortName())) << "listed again within a few seconds";
    std::printf(
        "server back: listed after %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - back).count()));
    again.SetProductName(sink_->PortName());
    ASSERT_TRUE(again.Open()) << again.ErrorText(again.LastResult());
    again.PutShort(0xCF, 0x02, 0);
    const zelton::test::SinkReport report = sink_->Finish(5s);
    ASSERT_EQ(report.arrivals.size(), 1U) << report.errors;
    EXPECT_EQ(report.arrivals[0].bytes, (zelton::test::Bytes{0xCF, 0x02}));
    EXPECT_TRUE(again.Close());
}

TEST_F(JackServerComesAndGoes, AStoppedServerHoldsUpNoCallForLong) {
    auto service = std::make_unique<RtMidiService>(RtMidiService::Options{"", false, true});
    auto port = std::make_unique<TMidiOutput>(*service);
    OpenOnSink(*service, *port);
    ASSERT_TRUE(server_.Pause());

    const auto sending = Timed([&] {
        try {
            port->PutShort(0xCF, 0x01, 0);
        } catch (const EmidioutputError&) {
            // the server answers nothing: failing is right, waiting for it is not
        }
    });
    const auto listing = Timed([&] { (void)Outputs(*service); });
    const auto closing = Timed([&] {
        try {
            (void)port->Close();
        } catch (const EmidioutputError&) {
        }
        port.reset();
    });
    const auto ending = Timed([&] { service.reset(); });
    std::printf("server stopped: send %lld ms, listing %lld ms, closing the port %lld ms, "
                "ending the service %lld ms\n",
                static_cast<long long>(sending.count()), static_cast<long long>(listing.count()),
                static_cast<long long>(closing.count()), static_cast<long long>(ending.count()));
    EXPECT_LT(sending, kAnswerLimit);
    EXPECT_LT(listing, kAnswerLimit);
    EXPECT_LT(closing, kAnswerLimit);
    EXPECT_LT(ending, kAnswerLimit);
    ASSERT_TRUE(server_.Resume());
}

TEST_F(JackServerComesAndGoes, TheWatchTellsOfDevicesAndOfTheServerGoingAndComingBack) {
    RtMidiService service({"", false, true});
    (void)Outputs(service); // the client is there
    std::atomic<int> told{0};
    ASSERT_TRUE(service.WatchDevices([&] { told.fetch_add(1); }));
    const auto toldWithin = [&](std::chrono::milliseconds limit) {
        const int before = told.load();
        const Clock::time_point start = Clock::now();
        while (told.load() == before && Clock::now() - start < limit) {
            std::this_thread::sleep_for(5ms);
        }
        return told.load() != before;
    };

    int seen = told.load();
    sink_ = std::make_unique<zelton::test::JackSink>(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink_->Start(0, 20s));
    EXPECT_TRUE(told.load() > seen || toldWithin(2s)) << "a client and its port registered";
    EXPECT_TRUE(zelton::test::AwaitListing(service, sink_->PortName(), true));

    seen = told.load();
    ASSERT_TRUE(server_.Kill());
    EXPECT_TRUE(told.load() > seen || toldWithin(2s)) << "the server went away";
    (void)sink_->Finish(1s);

    seen = told.load();
    ASSERT_TRUE(server_.Start());
    EXPECT_TRUE(told.load() > seen || toldWithin(5s)) << "the server came back";
    sink_ = std::make_unique<zelton::test::JackSink>(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink_->Start(0, 20s));
    EXPECT_TRUE(zelton::test::AwaitListing(service, sink_->PortName(), true));
    (void)service.WatchDevices({});
    (void)sink_->Finish(1s);
}

// Stops the server from the process thread, once armed, in the cycle in which the watched port
// (of the same client, written before this runs) carries a message: the server stands still right
// after the cycle that wrote it. It tells the frame of the last cycle that carried one.
class StopServerAfterAMessage final : public jack::JackProcessor {
public:
    StopServerAfterAMessage(jack_port_t* watched, int serverPid)
        : watched_(watched), serverPid_(serverPid) {}
    void Arm() { armed_.store(true); }
    [[nodiscard]] bool Stopped() const { return stopped_.load(); }
    [[nodiscard]] jack_nframes_t LastCarried() const { return lastCarried_.load(); }
    void Process(const jack::JackCycle& cycle) noexcept override {
        void* buffer = jack_port_get_buffer(watched_, cycle.frames);
        if (stopped_.load() || buffer == nullptr || jack_midi_get_event_count(buffer) == 0) {
            return;
        }
        lastCarried_.store(cycle.start);
        // Never 0 or less: that would stop this process's whole group.
        if (armed_.load() && serverPid_ > 0) {
            stopped_.store(::kill(serverPid_, SIGSTOP) == 0);
        }
    }

private:
    jack_port_t* watched_;
    int serverPid_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<jack_nframes_t> lastCarried_{0};
};

void CountDone(std::uintptr_t, std::uint32_t message, std::uintptr_t instance, std::uintptr_t,
               std::uintptr_t) {
    if (message == MOM_DONE) {
        reinterpret_cast<std::atomic<int>*>(instance)->fetch_add(1);
    }
}

TEST_F(JackServerComesAndGoes, AClientGivenUpWhileTheServerStoodStillSendsItsLastMessageOnce) {
    sink_ = std::make_unique<zelton::test::JackSink>(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink_->Start(0, 20s));
    jack::JackClient client(ClientName("given-up"));
    // PipeWire tells the client of the sink's port a moment after it came.
    const Clock::time_point started = Clock::now();
    while (client.Connect() &&
           jack_port_by_name(client.Raw(), sink_->PortName().c_str()) == nullptr &&
           Clock::now() - started < 5s) {
        std::this_thread::sleep_for(20ms);
    }
    std::atomic<int> done{0};
    std::vector<std::unique_ptr<zelton::test::Bytes>> sent;
    std::vector<std::unique_ptr<MIDIHDR>> headers;
    MMRESULT opened = MMSYSERR_ERROR;
    auto device = jack::JackOutputDevice::Open(
        client, sink_->PortName(), "out",
        service::MakeCallbackTarget(&CountDone, 0, reinterpret_cast<std::uintptr_t>(&done),
                                    CALLBACK_FUNCTION),
        opened);
    ASSERT_EQ(opened, MMSYSERR_NOERROR);
    const std::string port = client.PortPrefix() + "out";
    ASSERT_GT(server_.Pid(), 0);
    StopServerAfterAMessage stopper(jack_port_by_name(client.Raw(), port.c_str()), server_.Pid());
    ASSERT_TRUE(client.AddProcessor(stopper));

    const auto send = [&](std::uint8_t value) {
        const zelton::test::Bytes message = {0xF0, 0x70, 0x7D, 0x00, 0x23, 0x00, value, 0xF7};
        auto copy = std::make_unique<zelton::test::Bytes>(message);
        auto header = std::make_unique<MIDIHDR>();
        header->lpData = copy->data();
        header->dwBufferLength = static_cast<std::uint32_t>(copy->size());
        const int before = done.load();
        EXPECT_EQ(device->Prepare(*header), MMSYSERR_NOERROR);
        EXPECT_EQ(device->Queue(*header), MMSYSERR_NOERROR);
        const Clock::time_point queued = Clock::now();
        while (done.load() == before && Clock::now() - queued < 5s) {
            std::this_thread::sleep_for(1ms);
        }
        sent.push_back(std::move(copy));
        headers.push_back(std::move(header));
        return message;
    };
    // PipeWire makes a newly connected reader wait for its writer only once its graph settled;
    // before, the two run side by side and the reader takes a message in its cycle or the next,
    // as it happens. Messages go until the device read three in a row in the cycles that carried
    // them.
    int inItsCycle = 0;
    std::size_t arrived = 0;
    for (std::uint8_t value = 0; value < 60 && inItsCycle < 3; ++value) {
        static_cast<void>(send(value));
        if (!sink_->AwaitEvents(arrived + 1, 2s)) {
            // Only the order and the count of the last message are judged below.
            std::printf("a message before the last one was lost\n");
            inItsCycle = 0;
            continue;
        }
        ++arrived;
        inItsCycle = sink_->LastEventFrame() == stopper.LastCarried() ? inItsCycle + 1 : 0;
    }
    ASSERT_EQ(inItsCycle, 3) << "the device did not read the messages in their cycles";

    stopper.Arm();
    const zelton::test::Bytes message = send(0x7F);
    ASSERT_TRUE(stopper.Stopped()) << "the message was never written";
    client.RemoveProcessor(stopper);
    // The device reads it in that cycle: JACK2 has the reader run at once, PipeWire once the
    // server goes on.

    // Closing the device asks the stopped server to take the port back: no answer, the client
    // is given up.
    const auto closing = Timed([&] { device.reset(); });
    EXPECT_LT(closing, kAnswerLimit);
    const bool givenUp = client.Abandoned();
    if (!givenUp) {
        // JACK2's library may end a client itself whose server stops running cycles: nothing is
        // asked of the server then. Only what the device gets is judged below.
        std::printf("AClientGivenUp...: the client was %s, not given up\n",
                    client.Gone() ? "ended by its library" : "answered");
    }
    ASSERT_TRUE(server_.Resume());

    // The server runs the client given up again: once it answers, the client is closed (asked
    // for by the next request, a new client here), and its port goes.
    const Clock::time_point resumed = Clock::now();
    bool closed = false;
    while (!closed && Clock::now() - resumed < 5s) {
        std::this_thread::sleep_for(100ms);
        closed = client.Connect() && jack_port_by_name(client.Raw(), port.c_str()) == nullptr;
    }
    EXPECT_TRUE(closed || !givenUp) << "the client given up still has its port " << port;
    std::printf(
        "client given up after %lld ms; closed %lld ms after the server went on\n",
        static_cast<long long>(closing.count()),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - resumed).count()));

    const zelton::test::SinkReport report = sink_->Finish(1s);
    std::size_t copies = 0;
    std::vector<zelton::test::Bytes> arrivals;
    std::vector<zelton::test::Bytes> all;
    for (const zelton::test::SinkArrival& arrival : report.arrivals) {
        copies += arrival.bytes == message ? 1 : 0;
        arrivals.push_back(arrival.bytes);
    }
    for (const auto& copy : sent) {
        all.push_back(*copy);
    }
    EXPECT_TRUE(zelton::test::InOrderWithin(arrivals, all)) << "a message came twice";
    if (copies == 0 && zelton::test::RanLate(report)) {
        // Never twice; lost only where the server ran late or left the device out of a cycle.
        std::printf("AClientGivenUp...: excused: the last message lost with %zu xruns and %zu "
                    "cycles without the device\n",
                    report.xrunFrames.size(), report.skipFrames.size());
        return;
    }
    EXPECT_EQ(copies, 1U) << "the device got the last message " << copies << " times ("
                          << report.xrunFrames.size() << " xruns, " << report.skipFrames.size()
                          << " cycles without the device) " << report.errors;
}

} // namespace
} // namespace zelton::midi

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
