// The ports over the system MIDI service while the JACK server itself goes away: killed (as a
// crash), stopped (SIGSTOP, a server that answers nothing) and started again. Nothing may crash,
// nothing may hold the caller up for more than about a second, and the devices come back with
// the server. The test runs a JACK server of its own, so the shared one stays up for the others.

#include "EventLoop.h"
#include "JackTestSupport.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/RtMidiService.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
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
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        ::setenv("JACK_DEFAULT_SERVER", server_.Name().c_str(), 1);
    }
    // The converter's stand-in on the server, and its port opened by `port`.
    void OpenOnSink(TMidiOutput& port) {
        sink_ = std::make_unique<zelton::test::JackSink>(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
        ASSERT_TRUE(sink_->Start(0, 20s));
        port.SetProductName(sink_->PortName());
        ASSERT_TRUE(port.Open()) << port.ErrorText(port.LastResult());
    }

    zelton::test::OwnJackServer server_{ZELTON_JACK_START_SCRIPT, ZELTON_JACK_STOP_SCRIPT,
                                ZELTON_JACK_OWN_STATE_DIR, ZELTON_JACK_RATE, ZELTON_JACK_PERIOD};
    std::unique_ptr<zelton::test::JackSink> sink_;
};

TEST_F(JackServerComesAndGoes, APortClosedAfterTheServerDiedAndTheDevicesWereListed) {
    RtMidiService service({"", false, true});
    {
        TMidiOutput port(service);
        OpenOnSink(port);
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
    OpenOnSink(*port);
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
    EXPECT_GT(told.load(), seen) << "a client and its port registered";
    EXPECT_TRUE(Lists(service, sink_->PortName()));

    seen = told.load();
    ASSERT_TRUE(server_.Kill());
    EXPECT_TRUE(told.load() > seen || toldWithin(2s)) << "the server went away";
    (void)sink_->Finish(1s);

    seen = told.load();
    ASSERT_TRUE(server_.Start());
    EXPECT_TRUE(told.load() > seen || toldWithin(5s)) << "the server came back";
    sink_ = std::make_unique<zelton::test::JackSink>(ZELTON_JACK_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink_->Start(0, 20s));
    EXPECT_TRUE(Lists(service, sink_->PortName()));
    (void)service.WatchDevices({});
    (void)sink_->Finish(1s);
}

} // namespace
} // namespace zelton::midi

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
