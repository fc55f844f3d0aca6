#pragma once
// A preset as plain text that a person reads in a mail or a forum post and a program reads back:
// a title line, then one line per byte as `zelton-preset show` prints it (index, value, the
// setting's name, its meaning).

#include "preset/PresetBytes.h"
#include "preset/PresetDescription.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelton {

inline constexpr std::string_view kPresetTextTitle = "ZELTON preset (byte, value, setting):";

// " 2   74  CV0 controller     controller 74 Sound Brightness", without a line end.
[[nodiscard]] std::string PresetByteLine(const ByteDescription& byte);
// The title, then the 17 byte lines, each ending in a line feed.
[[nodiscard]] std::string PresetAsText(const PresetBlock& preset);

// The preset that `text` shows: the 17 byte lines, found anywhere in it, each once, in any order.
// A line counts when it reads index (0..16), value (0..255) and the setting's name of that
// index, separated by blanks; mail quoting ("> ") before it and the meaning after it (which may
// have been wrapped onto the next line) are ignored. Nothing when any byte is missing or given
// twice with different values.
[[nodiscard]] std::optional<PresetBlock> PresetFromText(std::string_view text);

} // namespace zelton
