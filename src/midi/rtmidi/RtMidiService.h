#pragma once
// The MIDI service on the machine's own MIDI system, through RtMidi: the ALSA sequencer when the
// machine has one, a JACK server when one runs, both when both are there (ALSA devices first).
// Neither is not an error: the service then has no devices, only the mapper, which cannot open.
// Devices appear and go as they are plugged and as JACK clients come and go; each count call
// lists them afresh (JACK's on the kept client, which a missing server does not hold up again
// before JackClient::kServerRetry).
//
// Every RtMidi exception and error report stops here and becomes a result code. ALSA long
// messages go out on a sending thread of the open device, which then reports them done; ALSA
// input arrives on a thread of the open device, read from the sequencer directly. JACK messages are
// written into the process cycle, each at a frame of its own: midiOutLongMsg returns once the
// message is queued and midiOutPause paces them by the frame at which the last one left (see
// jack/JackOutputDevice.h).

#include "midi/MidiService.h"

#include <memory>
#include <string>

namespace zelton::midi {

class RtMidiService final : public MidiService {
public:
    struct Options {
        // Our own ALSA/JACK clients are named after this and left out of the device lists.
        // Empty: "zelton-<process id>".
        std::string clientName;
        bool useAlsa = true;
        bool useJack = true;
    };

    RtMidiService();
    explicit RtMidiService(Options options);
    ~RtMidiService() override;

    std::uint32_t midiOutGetNumDevs() override;
    MMRESULT midiOutGetDevCaps(std::uint32_t deviceId, MIDIOUTCAPS* caps,
                               std::uint32_t capsSize) override;
    MMRESULT midiOutOpen(HMIDIOUT* handle, std::uint32_t deviceId, MidiCallbackProc callback,
                         std::uintptr_t instance, std::uint32_t flags) override;
    MMRESULT midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) override;
    MMRESULT midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                  std::uint32_t headerSize) override;
    MMRESULT midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, std::uint32_t headerSize) override;
    MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                    std::uint32_t headerSize) override;
    MMRESULT midiOutPause(HMIDIOUT handle, std::uint32_t pauseMicroseconds,
                          MIDIPACE* pace) override;
    MMRESULT midiOutClose(HMIDIOUT handle) override;
    MMRESULT midiOutGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) override;

    std::uint32_t midiInGetNumDevs() override;
    MMRESULT midiInGetDevCaps(std::uint32_t deviceId, MIDIINCAPS* caps,
                              std::uint32_t capsSize) override;
    MMRESULT midiInOpen(HMIDIIN* handle, std::uint32_t deviceId, MidiCallbackProc callback,
                        std::uintptr_t instance, std::uint32_t flags) override;
    MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header,
                                 std::uint32_t headerSize) override;
    MMRESULT midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, std::uint32_t headerSize) override;
    MMRESULT midiInStart(HMIDIIN handle) override;
    MMRESULT midiInReset(HMIDIIN handle) override;
    MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header,
                                   std::uint32_t headerSize) override;
    MMRESULT midiInGetDropped(HMIDIIN handle, MIDIINDROPPED* dropped,
                              std::uint32_t droppedSize) override;
    MMRESULT midiInClose(HMIDIIN handle) override;
    MMRESULT midiInGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) override;
    // JACK's notifications and the ALSA sequencer's announcements (see DeviceWatch.h).
    bool WatchDevices(std::function<void()> changed) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zelton::midi
