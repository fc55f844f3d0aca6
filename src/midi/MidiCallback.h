#pragma once

#include <cstdint>

namespace zelton::midi {

// Notice numbers that MidiCallback posts to a port.
inline constexpr std::uint32_t kNoticeDone = 0x3C9;     // a long message was sent; param: header
inline constexpr std::uint32_t kNoticeData = 0x3C3;     // an input record was stored
inline constexpr std::uint32_t kNoticeOverflow = 0x400; // an input message found the buffer full

// One-byte real-time messages that input never stores: they come too often to be of use.
inline constexpr std::uintptr_t kTimingClock = 0xF8;
inline constexpr std::uintptr_t kActiveSensing = 0xFE;

// The one routine both ports register with the service; instance is the port's CallbackContext.
// Runs on the service's thread: constant work, no allocation, no lock, never waits.
void MidiCallback(std::uintptr_t handle, std::uint32_t message, std::uintptr_t instance,
                  std::uintptr_t param1, std::uintptr_t param2) noexcept;

} // namespace zelton::midi
