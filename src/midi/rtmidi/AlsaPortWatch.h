#pragma once
// Tells whether the ALSA sequencer port that an output device sends to still exists.
//
// RtMidi's ALSA output sends to its subscribers. When the receiving port goes away (the
// interface is unplugged, the receiving program quits) the kernel removes the subscription and
// every later message reaches nobody, while each send still succeeds: a converter that vanished
// would swallow a whole preset without a word. Asked after each send, this watch turns that into
// a failed send.

#include "midi/MidiService.h"

#include <memory>
#include <string>

struct _snd_seq;

namespace zelton::midi {

class AlsaPortWatch {
public:
    // Watches the port that RtMidi lists under rawName ("Client:Port 24:0"). Null when the name
    // carries no address or no sequencer client can be opened (the device is then sent to
    // without the watch). clientName names the watch's own client, so that it is known as ours.
    [[nodiscard]] static std::unique_ptr<AlsaPortWatch> Open(const std::string& rawName,
                                                             const std::string& clientName);
    ~AlsaPortWatch();
    AlsaPortWatch(const AlsaPortWatch&) = delete;
    AlsaPortWatch& operator=(const AlsaPortWatch&) = delete;

    // MMSYSERR_NOERROR while a port of the listed name is at the listed address;
    // MIDIERR_NODEVICE once it is gone (a port that took its address under another name
    // is not it). Not for two threads at once.
    [[nodiscard]] MMRESULT Check() const;

private:
    AlsaPortWatch() = default;

    _snd_seq* seq_ = nullptr;
    int client_ = 0;
    int port_ = 0;
    std::string name_; // "Client:Port", as the port was listed
};

} // namespace zelton::midi
