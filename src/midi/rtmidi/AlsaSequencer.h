#pragma once
// A sequencer client of our own for what RtMidi does not tell: which port sits at an address,
// what tells it apart from another port of its name, where our own ports are, and whether a
// subscription (the connection that carries messages from one port to another) still exists.

#include "midi/rtmidi/DeviceNames.h"

#include <memory>
#include <optional>
#include <string>

struct _snd_seq;

namespace zelton::midi {

struct AlsaPortInfo {
    std::string name; // "Client:Port", as the lists show it without the address
    // What tells the port apart from another port of the same name: for a port of a sound card
    // (a USB interface, say) the card's long name, which carries the socket it is plugged into,
    // and the port number: the same when the device is plugged into the same socket again
    // (`stable`). For a port of a program, its address and process: this very port while it
    // exists, and no other.
    std::string identity;
    bool stable = false;
};

class AlsaSequencer {
public:
    // Null without a sequencer. clientName names the client, so that it is known as ours.
    [[nodiscard]] static std::unique_ptr<AlsaSequencer> Open(const std::string& clientName);
    ~AlsaSequencer();
    AlsaSequencer(const AlsaSequencer&) = delete;
    AlsaSequencer& operator=(const AlsaSequencer&) = delete;

    [[nodiscard]] std::optional<AlsaPortInfo> PortAt(AlsaAddress address) const {
        return PortAt(seq_, address);
    }
    // The same through another client of ours.
    [[nodiscard]] static std::optional<AlsaPortInfo> PortAt(_snd_seq* seq, AlsaAddress address);
    // The first port of the client named exactly `clientName` (one of ours, made by RtMidi).
    [[nodiscard]] std::optional<AlsaAddress> FirstPortOf(const std::string& clientName) const;
    // Whether messages from `sender` now reach `dest`.
    [[nodiscard]] bool Subscribed(AlsaAddress sender, AlsaAddress dest) const {
        return Subscribed(seq_, sender, dest);
    }
    [[nodiscard]] static bool Subscribed(_snd_seq* seq, AlsaAddress sender, AlsaAddress dest);

private:
    AlsaSequencer() = default;
    _snd_seq* seq_ = nullptr;
};

} // namespace zelton::midi
