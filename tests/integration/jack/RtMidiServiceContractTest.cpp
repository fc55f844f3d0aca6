// The MIDI service contract on the system service, with a real JACK server as the MIDI system.

#include "JackBench.h"
#include "MidiServiceContract.h"
#include "midi/rtmidi/RtMidiService.h"

namespace zelton::midi::contract {
namespace {

// JACK only: what a machine without an ALSA sequencer (this one, CI) has.
class RtMidiJackBench : public test::JackBench {
public:
    RtMidiJackBench()
        : JackBench(std::make_unique<RtMidiService>(RtMidiService::Options{"", false, true})) {}
};

using Benches = ::testing::Types<RtMidiJackBench>;
INSTANTIATE_TYPED_TEST_SUITE_P(RtMidiThroughJack, MidiServiceContract, Benches);

} // namespace
} // namespace zelton::midi::contract
