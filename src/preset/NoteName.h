#pragma once

#include <string>

namespace zelton {

// Letter, '#' or blank, then (with the octave) note / 12 - 2: 60 is "C 3", 61 "C#3", 0 "C -2".
[[nodiscard]] std::string NoteName(int note, bool withOctave);

} // namespace zelton
