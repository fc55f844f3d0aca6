#pragma once
// Tells whether what an output device sends through its RtMidi port still reaches the device's
// ALSA sequencer port.
//
// RtMidi's ALSA output sends to its subscribers. When the receiving port goes away (the interface
// is unplugged, the receiving program quits) or drops the subscription, the kernel removes the
// subscription and every later message reaches nobody, while each send still succeeds; an
// interface unplugged and plugged in again quickly is usually back at the same address, without
// the subscription. Asked before and after each send, this watch lets a send be reported only
// when the subscription stood the whole time.

#include "midi/rtmidi/AlsaSequencer.h"
#include "midi/rtmidi/DeviceNames.h"

#include <memory>
#include <string>

namespace zelton::midi {

class AlsaPortWatch {
public:
    // Watches the subscription from the port of our client `ownClientName` (RtMidi's, which has
    // just opened its port) to the port RtMidi lists under rawName ("Client:Port 24:0"). Null
    // when the name carries no address or the sequencer cannot be asked (the device is then sent
    // to without the watch). watchClientName names the watch's own client.
    [[nodiscard]] static std::unique_ptr<AlsaPortWatch> Open(const std::string& ownClientName,
                                                             const std::string& rawName,
                                                             const std::string& watchClientName);
    AlsaPortWatch(const AlsaPortWatch&) = delete;
    AlsaPortWatch& operator=(const AlsaPortWatch&) = delete;

    // Whether a message sent now reaches the device. Not for two threads at once.
    [[nodiscard]] bool Live() const;
    // Watches the subscription to the port listed under rawName from now on (our port was
    // opened on it again); false when the name carries no address.
    [[nodiscard]] bool Follow(const std::string& rawName);

private:
    AlsaPortWatch() = default;

    std::unique_ptr<AlsaSequencer> sequencer_;
    std::string ownClientName_;
    AlsaAddress own_;
    AlsaAddress device_;
};

} // namespace zelton::midi
