#pragma once
// The receiving side of an open input device, the same in every service: what the device sends
// is taken apart into whole messages (MessageAssembler), short ones reported to the owner as
// MIM_DATA, System Exclusive bytes put into the receive buffers the owner added (MIM_LONGDATA,
// or MIM_LONGERROR for the buffer where a message was cut), and what was dropped counted.
//
// Receive, Lost and Reset are called from one thread at a time (the service's delivering thread,
// or the owner's while that one delivers nothing); Dropped from any thread.

#include "midi/MidiService.h"
#include "midi/service/MessageAssembler.h"
#include "midi/service/OpenRules.h"
#include "midi/service/ReceiveBuffers.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace zelton::midi::service {

class InputEndpoint final : private AssembledInput {
public:
    InputEndpoint(Framing framing, CallbackTarget target);
    InputEndpoint(const InputEndpoint&) = delete;
    InputEndpoint& operator=(const InputEndpoint&) = delete;

    [[nodiscard]] ReceiveBuffers& Buffers() { return buffers_; }
    [[nodiscard]] const CallbackTarget& Target() const { return target_; }

    // One read of what the device sent, `time` milliseconds after the device was started.
    void Receive(std::span<const std::uint8_t> read, std::uint32_t time);
    // The MIDI system lost input before it reached the device: what was under way is cut.
    void Lost(std::uint32_t time);
    // Input stopped (or starts again): what was under way is cut, nothing counted.
    void Reset(std::uint32_t time);
    // Every buffer still held goes back, with no bytes (midiInReset).
    void ReturnBuffers(std::uint32_t time);

    [[nodiscard]] MIDIINDROPPED Dropped() const;

private:
    void Short(std::uint32_t packed) override;
    void Sysex(std::span<const std::uint8_t> bytes, SysexEnd end) override;
    void Dropped(Drop what, std::size_t count) override;

    CallbackTarget target_;
    ReceiveBuffers buffers_;
    MessageAssembler assembler_;
    std::uint32_t time_ = 0; // of the read being taken apart

    std::atomic<std::uint64_t> fragments_{0};
    std::atomic<std::uint64_t> strayBytes_{0};
    std::atomic<std::uint64_t> sysexCut_{0};
    std::atomic<std::uint64_t> sysexBytes_{0};
    std::atomic<std::uint64_t> overruns_{0};
};

} // namespace zelton::midi::service
