#pragma once
// Sorts the messages that RtMidi's input hands over into short messages and System Exclusive
// bytes, following a System Exclusive message across the pieces it may arrive in.
//
// Through the ALSA sequencer a long System Exclusive message from a MIDI interface arrives in
// several events, and a clock may put real-time bytes (F8 to FF) between them, as MIDI allows.
// RtMidi joins the pieces, but a real-time byte that comes while it joins is appended to the
// message and ends it; the rest then comes as a message of data bytes. Taken as messages, that
// stores the real-time byte as System Exclusive data and loses the rest of the message. Taken
// as the byte stream the cable carried, as here, the real-time byte is a message of its own and
// the System Exclusive bytes continue where they stopped.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelton::midi {

class SysexStream {
public:
    // Hands each part of `message` on, in order: onShort(packed) for a short message (status in
    // bits 0-7, data bytes above it), onSysex(bytes, ends) for System Exclusive bytes, `ends`
    // when the message ends with them (at its F7, or cut short by another status byte, when
    // `bytes` may be empty). Data bytes that belong to no message are dropped.
    template <typename OnShort, typename OnSysex>
    void Feed(std::span<const std::uint8_t> message, OnShort&& onShort, OnSysex&& onSysex) {
        if (message.empty()) {
            return;
        }
        if (!inSysex_ && message[0] != kSysexStart) {
            if (message[0] >= kFirstStatus && message.size() <= kMaxShortLength) {
                onShort(Pack(message));
            }
            return;
        }
        std::size_t start = 0; // first byte of the System Exclusive bytes not yet handed on
        for (std::size_t i = 0; i < message.size(); ++i) {
            const std::uint8_t byte = message[i];
            if (byte >= kFirstRealTime) {
                if (inSysex_ && i > start) {
                    onSysex(message.subspan(start, i - start), false);
                }
                onShort(byte);
                start = i + 1;
            } else if (byte == kSysexStart) {
                if (inSysex_) { // the one before ended without its F7
                    onSysex(message.subspan(start, i - start), true);
                }
                inSysex_ = true;
                start = i;
            } else if (byte == kSysexEnd && inSysex_) {
                onSysex(message.subspan(start, i + 1 - start), true);
                inSysex_ = false;
                start = i + 1;
            } else if (byte >= kFirstStatus && inSysex_) {
                // Another message begins: the System Exclusive message ended without its F7.
                onSysex(message.subspan(start, i - start), true);
                inSysex_ = false;
                const auto rest = message.subspan(i);
                if (rest.size() <= kMaxShortLength) {
                    onShort(Pack(rest));
                }
                return;
            } else if (!inSysex_) {
                start = i + 1; // a stray byte after the message ended
            }
        }
        if (inSysex_ && start < message.size()) {
            onSysex(message.subspan(start), false);
        }
    }

    // Forgets a message that was still coming (input stopped or started again).
    void Reset() { inSysex_ = false; }

private:
    static constexpr std::uint8_t kFirstStatus = 0x80;
    static constexpr std::uint8_t kSysexStart = 0xF0;
    static constexpr std::uint8_t kSysexEnd = 0xF7;
    static constexpr std::uint8_t kFirstRealTime = 0xF8;
    static constexpr std::size_t kMaxShortLength = 3;

    static std::uint32_t Pack(std::span<const std::uint8_t> message) {
        std::uint32_t packed = 0;
        for (std::size_t i = 0; i < message.size(); ++i) {
            packed |= static_cast<std::uint32_t>(message[i]) << (8 * i);
        }
        return packed;
    }

    bool inSysex_ = false;
};

} // namespace zelton::midi
