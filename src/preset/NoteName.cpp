#include "preset/NoteName.h"

#include <string_view>

namespace zelton {
namespace {

constexpr std::string_view kLetters = "CCDDEFFGGAAB";
constexpr std::string_view kSharps = " # #  # # # ";

// Floor division and a modulo that is never negative, so a negative note cannot index outside
// the letter table.
int FloorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::string NoteName(int note, bool withOctave) {
    const int octave = FloorDiv(note, 12);
    const auto degree = static_cast<std::size_t>(note - octave * 12);
    std::string name{kLetters[degree], kSharps[degree]};
    if (withOctave)
        name += std::to_string(octave - 2);
    return name;
}

} // namespace zelton
