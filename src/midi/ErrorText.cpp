/*
 * Asks the MIDI service for a result code's text through the input or output form that matches the
 * port's direction, and falls back to a fixed text when the service's own lookup fails.
 */
#include "midi/ErrorText.h"

#include <array>

namespace zelton::midi {

std::string ErrorText(MidiService& service, PortDirection direction, MMRESULT error) {
    std::array<char, kMaxErrorLength> text{};
    const MMRESULT result = direction == PortDirection::Output
                                ? service.midiOutGetErrorText(
                                      error, text.data(), static_cast<std::uint32_t>(text.size()))
                                : service.midiInGetErrorText(
                                      error, text.data(), static_cast<std::uint32_t>(text.size()));
    // Any failure of the lookup gives kErrorOutOfRange, whatever the buffer holds by then.
    if (result != MMSYSERR_NOERROR) {
        return kErrorOutOfRange;
    }
    text.back() = '\0'; // a service that filled the whole buffer still yields a terminated text
    return text.data();
}

} // namespace zelton::midi
