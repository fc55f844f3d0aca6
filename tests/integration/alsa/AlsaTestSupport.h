#pragma once
// What the tests through the kernel sequencer need besides the ports: the raw MIDI side of the
// snd-virmidi card (the bytes a MIDI interface would put on its cable) and unplugging that card.
// They run as root inside the test guest (tests/integration/alsa/guest), never on the host.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct _snd_rawmidi;

namespace zelton::test {

// snd-virmidi's card in the guest: card 0 with four devices. Device N is the sequencer port
// "Virtual Raw MIDI 0-N:VirMIDI 0-N" as the editor lists it, and the raw MIDI device
// /dev/snd/midiC0DN: what is sent to the port can be read there, and what is written there
// comes out of the port, in the pieces that a MIDI interface driver makes of it.
[[nodiscard]] std::string VirmidiPortName(int device);

// True when the machine has a kernel sequencer with the virmidi card (the guest does).
[[nodiscard]] bool HasVirmidiCard();

// Bytes that reached a raw MIDI device together, with the time they did (CLOCK_MONOTONIC, the
// clock of the senders' pauses), taken by the kernel as the driver passed them on.
struct CableArrival {
    std::int64_t nanoseconds = 0;
    std::vector<std::uint8_t> bytes;
};

class RawMidiDevice {
public:
    explicit RawMidiDevice(int device);
    ~RawMidiDevice();
    RawMidiDevice(const RawMidiDevice&) = delete;
    RawMidiDevice& operator=(const RawMidiDevice&) = delete;

    [[nodiscard]] bool IsOpen() const { return in_ != nullptr && out_ != nullptr; }
    // Reads until `count` bytes have come or `timeout` passed; returns what came.
    [[nodiscard]] std::vector<CableArrival> ReadTimed(std::size_t count,
                                                      std::chrono::milliseconds timeout);
    // The same, the bytes alone.
    [[nodiscard]] std::vector<std::uint8_t> Read(std::size_t count,
                                                 std::chrono::milliseconds timeout);
    // Writes every byte (the driver passes them on to the sequencer as they come).
    [[nodiscard]] bool Write(const std::vector<std::uint8_t>& bytes);

private:
    _snd_rawmidi* in_ = nullptr;
    _snd_rawmidi* out_ = nullptr;
};

// Unbinds the virmidi card from its driver, as a USB interface disappears when unplugged: the
// card and its sequencer ports go while programs still use them. Plug() binds it again.
[[nodiscard]] bool UnplugVirmidiCard();
[[nodiscard]] bool PlugVirmidiCard();

// The address ("16:0") of the port listed as portName ("Client:Port"), empty when there is none,
// and the number of subscriptions that carry messages to it (-1 when there is no such port).
[[nodiscard]] std::string AddressOf(const std::string& portName);
[[nodiscard]] int SubscribersOf(const std::string& portName);
// The number of subscriptions that carry messages from it.
[[nodiscard]] int ReadersOf(const std::string& portName);

// The kernel's list of sequencer clients and their ports, for a failure message.
[[nodiscard]] std::string SequencerClients();

} // namespace zelton::test
