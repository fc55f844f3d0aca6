#pragma once
// Takes what an input device sent, in the reads a service makes of it, and hands on only whole
// messages: a short message once it has every data byte its status needs, a real-time byte on its
// own wherever it comes, and the bytes of a System Exclusive message as they come, up to
// kMaxSysexLength. Everything else (a status byte whose data never came, data bytes that belong
// to no message, the rest of an over-long System Exclusive message) is dropped and counted, so a
// device that sends half a message is never taken at its word. The same in every service.
//
// The assembler keeps no bytes of its own beyond a short message's two data bytes: System
// Exclusive bytes go straight on, so an endless message costs no memory.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelton::midi::service {

// The longest System Exclusive message kept, F0 and F7 included; the rest of a longer one is
// dropped. As much as the JACK input's ring holds at once.
inline constexpr std::size_t kMaxSysexLength = 64 * 1024;

// How a service's reads relate to the messages in them.
enum class Framing {
    // A device's byte stream, cut anywhere into reads (a raw MIDI cable): a message may go on in
    // the next read, and a status byte may be left out when it repeats (running status).
    Stream,
    // One message an event, carrying its status (JACK, the ALSA sequencer): a short message ends
    // with its event; only a System Exclusive message goes on over events, in chunks.
    Events,
};

enum class SysexEnd {
    Continues, // more bytes of the message follow
    Ends,      // the bytes end with the message's F7
    Cut,       // the message ended without F7 (another status byte came) or at kMaxSysexLength
};

enum class Drop {
    Fragment,   // a short message without all its data bytes, or a SysEx ended without F7
    StrayBytes, // data bytes outside any message, a lone F7, the undefined F4 and F5
    SysexCut,   // a System Exclusive message longer than kMaxSysexLength
    SysexBytes, // bytes of it past kMaxSysexLength
};

// Where the assembled input goes; called on the thread that feeds the assembler.
class AssembledInput {
public:
    // status | data1 << 8 | data2 << 16, with exactly the data bytes the status needs.
    virtual void Short(std::uint32_t packed) = 0;
    // Bytes of a System Exclusive message, in order; the first piece starts with F0. A piece may
    // be empty when the message ends or is cut.
    virtual void Sysex(std::span<const std::uint8_t> bytes, SysexEnd end) = 0;
    virtual void Dropped(Drop what, std::size_t count) = 0;

protected:
    ~AssembledInput() = default;
};

class MessageAssembler {
public:
    explicit MessageAssembler(Framing framing) : framing_(framing) {}

    // One read, in order. A read may be empty.
    void Feed(std::span<const std::uint8_t> read, AssembledInput& out);
    // Forgets a short message under way and the running status, and ends a System Exclusive
    // message under way as cut, counting nothing: input stopped, started again, or the MIDI
    // system lost some of it.
    void Reset(AssembledInput& out);

private:
    void Status(std::uint8_t status, AssembledInput& out);
    void Data(std::uint8_t data, AssembledInput& out);
    // Ends a short message that still waits for data bytes, counting it as a fragment.
    void DropPending(AssembledInput& out);

    Framing framing_;
    std::uint8_t running_ = 0; // channel status that running status repeats; 0 for none
    std::uint8_t status_ = 0;  // status of the short message being gathered; 0 for none
    bool statusSent_ = false;  // its status byte came itself (not repeated by running status)
    std::uint8_t needed_ = 0;  // data bytes it needs
    std::uint8_t have_ = 0;    // data bytes it has
    std::uint8_t data_[2] = {};
    bool inSysex_ = false;
    bool sysexCut_ = false; // past kMaxSysexLength: the rest of the message is dropped
    std::size_t sysexLength_ = 0;
};

} // namespace zelton::midi::service
