#pragma once

#include <cstdint>

namespace zelton::midi {

// The state both ports keep: open means the device handle is valid and the port may send or
// receive; creating is the input port's state during its construction only.
enum PortState : std::uint8_t { kPortOpen = 0, kPortClosed = 1, kPortCreating = 2 };

} // namespace zelton::midi
