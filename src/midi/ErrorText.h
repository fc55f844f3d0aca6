#pragma once

#include "midi/MidiService.h"

#include <string>

namespace zelton::midi {

enum class PortDirection { Output, Input };

// Text used when the service has no text for a code.
inline constexpr const char* kErrorOutOfRange = "Specified error number is out of range";

// The service's text for a result code, asked in the form of the port's direction into a buffer of
// kMaxErrorLength characters; kErrorOutOfRange when the service cannot give one.
[[nodiscard]] std::string ErrorText(MidiService& service, PortDirection direction, MMRESULT error);

} // namespace zelton::midi
