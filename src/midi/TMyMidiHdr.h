#pragma once

#include "midi/MidiService.h"

#include <cstdint>
#include <memory>

namespace zelton::midi {

// Owns one long-message header and its data block, both zero-filled and at fixed addresses for as
// long as the object lives, so the service may use them from its own thread. A length of 0
// allocates nothing: Header() and Data() are then null and the service refuses the header.
class TMyMidiHdr {
public:
    explicit TMyMidiHdr(std::uint16_t length);
    TMyMidiHdr(const TMyMidiHdr&) = delete;
    TMyMidiHdr& operator=(const TMyMidiHdr&) = delete;

    [[nodiscard]] MIDIHDR* Header() noexcept { return header_.get(); }
    [[nodiscard]] const MIDIHDR* Header() const noexcept { return header_.get(); }
    [[nodiscard]] std::uint8_t* Data() noexcept { return data_.get(); }
    [[nodiscard]] const std::uint8_t* Data() const noexcept { return data_.get(); }
    [[nodiscard]] std::uint16_t Length() const noexcept { return length_; }

    // The owner's number for this buffer (the input port numbers its receive buffers from 1), so
    // that a 12-byte event record can name the buffer that holds its data.
    [[nodiscard]] std::uint32_t Number() const noexcept { return number_; }
    void SetNumber(std::uint32_t number) noexcept { number_ = number; }

    // The object that owns a header handed back by the service (the address stored in dwUser).
    [[nodiscard]] static TMyMidiHdr* Owner(const MIDIHDR* header) noexcept;

private:
    std::unique_ptr<MIDIHDR> header_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint16_t length_ = 0;
    std::uint32_t number_ = 0;
};

} // namespace zelton::midi
