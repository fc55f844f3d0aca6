#pragma once
// What the learning reads out of an incoming short message, packed as the input port stores it:
// status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.

#include <cstdint>
#include <optional>

namespace zelton::editor {

// The controller number of a Control Change, on any channel.
[[nodiscard]] std::optional<int> ControllerOf(std::uint32_t shortMessage);
// The note of a Note On with a velocity above 0, on any channel (velocity 0 is a Note Off).
[[nodiscard]] std::optional<int> NoteOnOf(std::uint32_t shortMessage);

} // namespace zelton::editor
