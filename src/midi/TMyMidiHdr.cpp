/*
 * Points a fresh header's lpData and dwBufferLength at its own zero-filled data block, and reads a
 * returned header's dwUser back as the owning object.
 */
#include "midi/TMyMidiHdr.h"

namespace zelton::midi {

TMyMidiHdr::TMyMidiHdr(std::uint16_t length) : length_(length) {
    if (length == 0) {
        return;
    }
    header_ = std::make_unique<MIDIHDR>();
    data_ = std::make_unique<std::uint8_t[]>(length); // value-initialised: zero-filled
    header_->lpData = data_.get();
    header_->dwBufferLength = length;
}

TMyMidiHdr* TMyMidiHdr::Owner(const MIDIHDR* header) noexcept {
    // The cast is valid only if dwUser was set to this object's address beforehand.
    return header == nullptr ? nullptr : reinterpret_cast<TMyMidiHdr*>(header->dwUser);
}

} // namespace zelton::midi
