#pragma once
// What the tests through the kernel sequencer need besides the ports: the raw MIDI side of the
// snd-virmidi card (the bytes a MIDI interface would put on its cable) and unplugging that card.
// They run as root inside the test guest (tests/integration/alsa/guest), never on the host.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zelton::test {

// snd-virmidi's card in the guest: card 0 with four devices. Device N is the sequencer port
// "Virtual Raw MIDI 0-N:VirMIDI 0-N" as the editor lists it, and the raw MIDI device
// /dev/snd/midiC0DN: what is sent to the port can be read there, and what is written there
// comes out of the port, in the pieces that a MIDI interface driver makes of it.
[[nodiscard]] std::string VirmidiPortName(int device);

// True when the machine has a kernel sequencer with the virmidi card (the guest does).
[[nodiscard]] bool HasVirmidiCard();

class RawMidiDevice {
public:
    explicit RawMidiDevice(int device);
    ~RawMidiDevice();
    RawMidiDevice(const RawMidiDevice&) = delete;
    RawMidiDevice& operator=(const RawMidiDevice&) = delete;

    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    // Reads until `count` bytes have come or `timeout` passed; returns what came.
    [[nodiscard]] std::vector<std::uint8_t> Read(std::size_t count,
                                                 std::chrono::milliseconds timeout);
    // Writes every byte (the driver passes them on to the sequencer as they come).
    [[nodiscard]] bool Write(const std::vector<std::uint8_t>& bytes);

private:
    int fd_ = -1;
};

// Unbinds the virmidi card from its driver, as a USB interface disappears when unplugged: the
// card and its sequencer ports go while programs still use them. Plug() binds it again.
[[nodiscard]] bool UnplugVirmidiCard();
[[nodiscard]] bool PlugVirmidiCard();

// Runs a shell command in the guest; its exit status (-1 when it did not run or finish).
int Shell(const std::string& command, std::string* output = nullptr);

} // namespace zelton::test
