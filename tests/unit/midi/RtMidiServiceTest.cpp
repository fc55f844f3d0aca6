// The system service on a machine without a MIDI system (the tests point JACK at a server name
// that does not exist, and this build machine has no ALSA sequencer; the ALSA case only checks
// consistency, since a developer's machine may have one).

#include "midi/rtmidi/RtMidiService.h"

#include "midi/MidiInput.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/SystemMidiService.h"

#include <gtest/gtest.h>

namespace zelton::midi {
namespace {

TEST(RtMidiService, WithoutAMidiSystemThereAreNoDevicesOnlyTheMapper) {
    RtMidiService service({"", false, true});
    EXPECT_EQ(service.midiOutGetNumDevs(), 0U);
    EXPECT_EQ(service.midiInGetNumDevs(), 0U);
    MIDIOUTCAPS caps;
    ASSERT_EQ(service.midiOutGetDevCaps(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname.data(), "MIDI Mapper");
    EXPECT_EQ(service.midiOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    HMIDIOUT out = kNoMidiOut;
    EXPECT_EQ(service.midiOutOpen(&out, MIDI_MAPPER, nullptr, 0, CALLBACK_FUNCTION),
              MIDIERR_NODEVICE);
    EXPECT_EQ(service.midiOutOpen(&out, 0, nullptr, 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(service.midiOutShortMsg(out, 0x90), MMSYSERR_INVALHANDLE);
    HMIDIIN in = kNoMidiIn;
    EXPECT_EQ(service.midiInOpen(&in, 0, nullptr, 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(service.midiInClose(in), MMSYSERR_INVALHANDLE);
}

TEST(RtMidiService, PortsOnAMachineWithoutMidiKeepWorking) {
    const auto service = CreateSystemMidiService();
    TMidiOutput output(*service);
    output.SetDeviceID(-1);
    EXPECT_EQ(output.ProductName(), "MIDI Mapper");
    const std::uint32_t outputs = service->midiOutGetNumDevs();
    EXPECT_EQ(output.Open(), outputs > 0);
    output.Close();

    TMidiInput input(*service);
    if (service->midiInGetNumDevs() == 0) {
        EXPECT_EQ(input.ProductName(), "");
        input.Open();
        EXPECT_EQ(input.State(), kPortClosed);
    }
}

TEST(RtMidiService, EveryListedDeviceHasAName) {
    const auto service = CreateSystemMidiService();
    const std::uint32_t count = service->midiOutGetNumDevs();
    for (std::uint32_t id = 0; id < count; ++id) {
        MIDIOUTCAPS caps;
        ASSERT_EQ(service->midiOutGetDevCaps(id, &caps, sizeof caps), MMSYSERR_NOERROR);
        EXPECT_NE(caps.szPname[0], '\0');
    }
    MIDIOUTCAPS caps;
    EXPECT_EQ(service->midiOutGetDevCaps(count, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

} // namespace
} // namespace zelton::midi
